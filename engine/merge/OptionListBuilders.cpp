/*
 * Turns a one-of question with a single template option into one whose options come from run-time
 * lists: boot options, driver options, legacy devices or platform languages. Each builder gathers
 * its choices with string ids made for the package list the question will use, then
 * WriteOptionList() copies the question and writes the options behind it. Legacy device and
 * language questions are patched further in that copy, so what depends on the old question is read
 * first. The condition lookup at the end stands apart and changes nothing but its output id.
 */
#include <uefi/Ifr.h>

#include <algorithm>
#include <cstring>

#include "boot/legacy/LegacyState.h"
#include "boot/options/BootOptionLists.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/hii/HiiStrings.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/OptionLists.h"

namespace vexo {
namespace {

constexpr UINT8 kOptionLength = 8;  // header, string id, flags, type, u16 value
constexpr UINT8 kEndLength = 2;
// In a one-of, the 2-byte header is followed by prompt, help, question id and varstore id of 2
// bytes each, which puts the u16 varstore offset at byte 10.
constexpr UINTN kStorageOffsetField = 10;

// Value is what the question stores when the choice is picked: an option number, a device's BBS
// index, a language's index, or the disabled marker.
struct Choice {
  EFI_STRING_ID String;
  UINT16 Value;
  bool Default;
};

EFI_HII_HANDLE OwnPackageList() { return (EFI_HII_HANDLE)gStartup.OwnHiiHandle; }

bool IsOpcodeCopy(const UINT8 *Op) {
  return std::any_of(gForms.OpcodeCopies.begin(), gForms.OpcodeCopies.end(),
                     [&](const ByteSpan &c) { return Op >= c.Data && Op < c.Data + c.Size; });
}

// The "Disabled" choice's text as a new string of the package list.
EFI_STRING_ID DisabledString(UINT64 PackageList) {
  // The returned text is this function's to free. The literal stands in when the string cannot be
  // read, so the choice still gets a label.
  CHAR16 *text = GetHiiString(kOwnPackageList, kDisabledStringId, nullptr);
  const EFI_STRING_ID id = NewStringAllLanguages((EFI_HII_HANDLE)(UINTN)PackageList, text ? text : u"Disabled");
  FreeAndClear(&text);
  return id;
}

// Copies the control's question with the choices behind it and an END closing its scope. The
// question must be a one-of followed by its template option.
UINT8 *WriteOptionList(SetupControl *Control, const std::vector<Choice> &Choices) {
  // The shape is checked before anything is copied, so a question that is no one-of or lacks its
  // template option leaves the control as it was. Callers report this null and a failed copy alike
  // as EFI_OUT_OF_RESOURCES.
  if (Control == nullptr) return nullptr;
  const UINT8 *question = QuestionOpcodeOf(Control);
  const UINT8 *end = FindOpcodeLimit(question);
  if (!IfrOpcodeFits(question, end) || IfrOpCode(question) != EFI_IFR_ONE_OF_OP) return nullptr;
  const UINT8 *option = IfrNext(question);
  if (!IfrOpcodeFits(option, end) || IfrOpCode(option) != EFI_IFR_ONE_OF_OPTION_OP) return nullptr;
  // Bit 7 of an opcode's second byte is its scope flag and the low seven bits its length, so the
  // new options take over the template's flag beside their own length of 8.
  const UINT8 scopeBit = option[1] & 0x80;

  // Asks for one record more than there are choices, which leaves room for the END.
  UINT8 *copy = CopyControlOpcodes(Choices.size() + 1, Control);
  if (copy == nullptr) return nullptr;
  UINT8 *at = copy + IfrOpLength(copy);
  for (const Choice &choice : Choices) {
    at[0] = EFI_IFR_ONE_OF_OPTION_OP;
    at[1] = scopeBit | kOptionLength;
    std::memcpy(at + 2, &choice.String, 2);
    at[4] = choice.Default ? EFI_IFR_OPTION_DEFAULT : 0;
    at[5] = EFI_IFR_TYPE_NUM_SIZE_16;
    std::memcpy(at + 6, &choice.Value, 2);
    at += kOptionLength;
  }
  at[0] = EFI_IFR_END_OP;
  at[1] = kEndLength;
  // The id read here still belongs to the package list the question came from;
  // BuildLanguageOptions() relies on that when it moves the help text.
  Control->HelpStringId = GetQuestionHelpId(copy);
  return copy;
}

template <class NameId>
EFI_STATUS BuildOrderOptions(SetupControl *Control, UINT16 Position, const std::vector<BootOptionRecord> &List,
                             UINT16 Marker, OptionNameCache &Names, NameId nameId) {
  if (Control == nullptr) return EFI_INVALID_PARAMETER;
  // This has to come before the names are looked up: CachedNameStringId() uses the cache just for
  // the package list it is bound to and makes a new string on every call for another.
  if (Names.PackageList != Control->HiiHandle) {
    // Ids of another package list name other strings there.
    Names.PackageList = Control->HiiHandle;
    Names.Ids.clear();
  }
  std::vector<Choice> choices;
  // Position is an index into the whole list, hidden options included. With options 0, 1 and 2,
  // option 1 hidden and Position 2, the choices are 0, 2 (default) and Disabled. If Position is
  // hidden or past the end, no choice is the default.
  for (UINTN i = 0; i < List.size(); ++i) {
    if (List[i].IsHidden()) continue;
    choices.push_back({nameId(Control->HiiHandle, i), List[i].OptionNumber, i == Position});
  }
  choices.push_back({DisabledString(Control->HiiHandle), Marker, false});
  return WriteOptionList(Control, choices) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace

EFI_STATUS BuildBootOptionOptions(SetupControl *Control, UINT16 Position) {
  return BuildOrderOptions(Control, Position, gBootOptions.Boot, gBootOptions.BootMarker, gMerge.BootNames,
                           GetBootOptionNameStringId);
}

EFI_STATUS BuildDriverOptionOptions(SetupControl *Control, UINT16 Position) {
  return BuildOrderOptions(Control, Position, gBootOptions.Driver, gBootOptions.DriverMarker, gMerge.DriverNames,
                           GetDriverOptionNameStringId);
}

EFI_STATUS BuildLegacyDeviceOptions(SetupControl *Control, UINT16 Position) {
  if (Control == nullptr) return EFI_INVALID_PARAMETER;
  const BootOptionRecord *group = gLegacy.HaveCurrentGroup ? FindBootOption(gLegacy.CurrentGroupOption) : nullptr;
  // Without a current group there are no devices to offer, and the control stays untouched.
  if (group == nullptr) return EFI_NOT_FOUND;
  // A copy made by an earlier build already addresses the group's slots.
  const bool adjust = !IsOpcodeCopy(QuestionOpcodeOf(Control));
  std::vector<Choice> choices;
  for (UINTN i = 0; i < group->LegacyDevices.size(); ++i) {
    const LegacyDeviceRecord &device = group->LegacyDevices[i];
    const EFI_STRING_ID name = NewStringAllLanguages((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, device.Name.c_str());
    choices.push_back({name, device.BbsIndex, i == Position});
  }
  choices.push_back({DisabledString(Control->HiiHandle), gBootOptions.BootMarker, false});
  UINT8 *copy = WriteOptionList(Control, choices);
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  if (adjust) {
    UINT16 offset;
    std::memcpy(&offset, copy + kStorageOffsetField, 2);
    // Added once per question, on the first copy. A question offset of 0 and a group offset of 20
    // give 26; a rebuild starts from that 26 and must not add to it again.
    offset = (UINT16)(offset + group->LegacyGroupOffset + 6);
    std::memcpy(copy + kStorageOffsetField, &offset, 2);
  }
  return EFI_SUCCESS;
}

EFI_STATUS BuildLanguageOptions(SetupControl *Control) {
  if (Control == nullptr) return EFI_INVALID_PARAMETER;
  EFI_HII_HANDLE own = OwnPackageList();
  std::vector<Choice> choices;
  for (UINTN i = 0; i < gHiiStrings.Languages.size(); ++i) {
    PlatformLanguage &language = gHiiStrings.Languages[i];
    // The id is stored back so that the next build renews the same string instead of adding one
    // per language.
    language.NameId = SetStringEveryLanguage(own, language.NameId, language.Name.c_str());
    // The stored value is the language's index in the list. No choice is flagged default, and
    // there is no Disabled entry.
    choices.push_back({language.NameId, (UINT16)i, false});
  }
  // The old package list and prompt id are taken before the copy is made and the control changes
  // lists, since both are needed to read the old texts.
  auto *list = (EFI_HII_HANDLE)(UINTN)Control->HiiHandle;
  const EFI_STRING_ID promptId = GetQuestionPromptId(QuestionOpcodeOf(Control));
  UINT8 *copy = WriteOptionList(Control, choices);
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  // Prompt and help follow the question into the engine's own package list.
  auto moveString = [&](EFI_STRING_ID Id) {
    CHAR16 *text = GetHiiString(list, Id, nullptr);
    const EFI_STRING_ID moved = NewStringAllLanguages(own, text ? text : u"");
    FreeAndClear(&text);
    return moved;
  };
  const EFI_STRING_ID prompt = moveString(promptId);
  std::memcpy(copy + 2, &prompt, 2);
  Control->HelpStringId = moveString(Control->HelpStringId);
  // The option names live in the engine's list, and a control's string ids are looked up through
  // one handle, so prompt and help must have moved before the handle switches.
  Control->HiiHandle = (UINT64)(UINTN)own;
  return EFI_SUCCESS;
}

const UINT8 *GetConditionRefOpcode(const SetupControl *Control, UINT16 *QuestionId) {
  if (Control == nullptr) return nullptr;
  const UINT8 *op = ConditionChainOf(Control);
  const UINT8 *end = FindOpcodeLimit(op);
  if (!IfrOpcodeFits(op, end) || (IfrOpCode(op) != EFI_IFR_SUPPRESS_IF_OP && IfrOpCode(op) != EFI_IFR_GRAY_OUT_IF_OP))
    return nullptr;
  op = IfrNext(op);
  // The NOT is skipped without telling the caller. For SUPPRESS_IF, NOT, EQ_ID_VAL on question
  // 0x12, the result is the EQ_ID_VAL opcode and 0x12, so a caller that needs the sense of the
  // test must look for the NOT itself.
  if (IfrOpcodeFits(op, end) && IfrOpCode(op) == EFI_IFR_NOT_OP) op = IfrNext(op);
  if (!IfrOpcodeFits(op, end) || (IfrOpCode(op) != EFI_IFR_EQ_ID_VAL_OP && IfrOpCode(op) != EFI_IFR_EQ_ID_VAL_LIST_OP))
    return nullptr;
  UINT16 id;
  // Both accepted opcodes hold the question id right after their 2-byte header. The output is
  // written on success alone.
  if (!IfrField(op, 2, &id)) return nullptr;
  if (QuestionId != nullptr) *QuestionId = id;
  return op;
}

}  // namespace vexo
