/*
 * Turns a SetupField into IFR opcodes, so that a question's storage, width and defaults all come
 * from one record. One-ofs, checkboxes and numerics take the same path: Question fills the header,
 * the question's scope opens, both defaults follow, and End closes it. Opcodes are appended in
 * call order, so a form must already be open in the builder.
 */
#include "board/forms/FormWriter.h"

namespace vexo::board {

UINT8 NumericType(UINT8 width) {
  switch (width) {
    case 2: return EFI_IFR_TYPE_NUM_SIZE_16;
    case 4: return EFI_IFR_TYPE_NUM_SIZE_32;
    case 8: return EFI_IFR_TYPE_NUM_SIZE_64;
    // Width 1 lands here, and so does a width that is not listed above.
    default: return EFI_IFR_TYPE_NUM_SIZE_8;
  }
}

fwbuild::QuestionInfo FormWriter::Question(const SetupField &field, const Prompt &prompt, UINT8 flags) const {
  return {prompt.text, prompt.help, prompt.id, VarStoreIdOf(field.variable), field.offset, flags};
}

void FormWriter::Defaults(const SetupField &field, UINT8 type) {
  EFI_IFR_TYPE_VALUE standard{};
  EFI_IFR_TYPE_VALUE manufacturing{};
  // Setting the 64-bit member fills the whole number; as UEFI is little-endian, a 2-byte field's
  // 2133 reads back as 2133 through the 16-bit member.
  standard.u64 = field.standard;
  manufacturing.u64 = field.manufacturing;
  ifr_.Default(EFI_HII_DEFAULT_CLASS_STANDARD, type, standard);
  ifr_.Default(EFI_HII_DEFAULT_CLASS_MANUFACTURING, type, manufacturing);
}

void FormWriter::OneOf(const SetupField &field, const Prompt &prompt, std::initializer_list<Option> options, UINT8 flags,
                       const Inside &inside) {
  const UINT8 type = NumericType(field.width);
  ifr_.OneOf(Question(field, prompt, flags), type);
  for (const Option &o : options) ifr_.OneOfOption(o.text, 0, type, o.value);
  Defaults(field, type);
  // Must run before End: what it writes then nests in this question instead of the enclosing form.
  if (inside) inside(ifr_);
  ifr_.End();
}

void FormWriter::CheckBox(const SetupField &field, const Prompt &prompt, UINT8 flags) {
  ifr_.CheckBox(Question(field, prompt, flags), 0, fwbuild::Scope::Open);
  // A checkbox is boolean whatever the field's width, so NumericType is not asked.
  Defaults(field, EFI_IFR_TYPE_BOOLEAN);
  ifr_.End();
}

void FormWriter::Numeric(const SetupField &field, const Prompt &prompt, UINT64 min, UINT64 max, UINT64 step, UINT8 flags,
                         const Inside &inside) {
  const UINT8 type = NumericType(field.width);
  // The board's numerics are all unsigned; display 0 would declare them signed decimal.
  ifr_.Numeric(Question(field, prompt, flags), type | EFI_IFR_DISPLAY_UINT_DEC, min, max, step, fwbuild::Scope::Open);
  Defaults(field, type);
  if (inside) inside(ifr_);
  ifr_.End();
}

void FormWriter::Submenu(FormStr prompt, UINT16 formId) {
  ifr_.Ref({prompt, kStrEmpty, prompt, 0, 0, 0}, formId);
}

void FormWriter::Text(FormStr prompt, FormStr value) { ifr_.Text(prompt, kStrEmpty, value); }

void FormWriter::Subtitle(FormStr prompt) { ifr_.Subtitle(prompt); }

}  // namespace vexo::board
