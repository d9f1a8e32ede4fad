/*
 * Serializes IFR opcodes into one growing byte stream. Each method lays out its operands in a
 * temporary Body, or points at a single operand directly, and hands them to Raw, which adds the
 * 2-byte header and records an opened scope; questions go through Question first for their shared
 * header. Nesting is purely a matter of call order: what is written between an opening call and
 * its End belongs to that scope. The calls return the builder so they can be chained, and Finish
 * or FormPackage delivers the result.
 */
#include "fwbuild/hii/IfrBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vexo::fwbuild {
namespace {

// Little-endian append helpers for opcode bodies.
struct Body {
  std::vector<UINT8> bytes;
  // Copies the object's memory, so the field is exactly as wide as T. Callers cast where the
  // argument's own type is wider than the field, as with the counts taken from size().
  template <class T>
  Body &Put(const T &v) {
    const UINT8 *p = reinterpret_cast<const UINT8 *>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
    return *this;
  }
  Body &PutBytes(const void *p, UINTN n) {
    const UINT8 *b = static_cast<const UINT8 *>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  // Writes the low size bytes of v, lowest first, and drops the rest: 1000 in 2 bytes becomes E8
  // 03. size may be at most 8, the width of v.
  Body &PutValue(UINT64 v, UINTN size) {
    for (UINTN i = 0; i < size; ++i) bytes.push_back((UINT8)(v >> (8 * i)));
    return *this;
  }
};

// The size bits hold a power of two: 0, 1, 2 and 3 mean 1, 2, 4 and 8 bytes. Other flag bits are
// masked off.
UINTN NumericSize(UINT8 flags) { return (UINTN)1 << (flags & EFI_IFR_NUMERIC_SIZE); }

}  // namespace

// The one place where opcodes with a body or a scope enter the stream. An oversized body throws
// before anything is appended, so the stream and the scope list stay as they were.
IfrBuilder &IfrBuilder::Raw(UINT8 opcode, const void *body, UINTN size, Scope scope) {
  const UINTN length = 2 + size;
  // The length shares its byte with the scope bit, leaving 7 bits. It counts the header too, so a
  // body can have at most 125 bytes.
  if (length > 0x7f) throw std::length_error("IFR opcode longer than 127 bytes");
  bytes_.push_back(opcode);
  // A form set with one class GUID has a 37-byte body: length 39 is 0x27, and with the scope bit
  // 0xA7.
  bytes_.push_back((UINT8)(length | (scope == Scope::Open ? 0x80 : 0)));
  const UINT8 *b = static_cast<const UINT8 *>(body);
  // Opcodes without operands pass a null body, which is not touched when size is 0.
  if (size) bytes_.insert(bytes_.end(), b, b + size);
  if (scope == Scope::Open) scopes_.push_back(opcode);
  return *this;
}

// Closes the innermost scope whatever opcode opened it. The kind is not compared, so one End too
// many inside a question closes its form, and an error shows up only once no scope is left.
IfrBuilder &IfrBuilder::End() {
  if (scopes_.empty()) throw std::logic_error("END without an open scope");
  scopes_.pop_back();
  bytes_.push_back(EFI_IFR_END_OP);
  bytes_.push_back(2);
  return *this;
}

// Returns a copy and keeps the stream, so a second call gives the same bytes. Opcodes added after
// it land outside every earlier scope, since those are closed by then.
std::vector<UINT8> IfrBuilder::Finish() {
  while (!scopes_.empty()) End();
  return bytes_;
}

std::vector<UINT8> IfrBuilder::FormPackage() {
  std::vector<UINT8> ops = Finish();
  // Sized once and copied into (an insert behind a 4-byte vector trips -Warray-bounds at -O2).
  std::vector<UINT8> package(4 + ops.size());
  std::copy(ops.begin(), ops.end(), package.begin() + 4);
  // The size given to the header includes the header itself: 100 bytes of opcodes make a package
  // of 104.
  SetHiiPackageHeader(package.data(), (UINT32)package.size(), EFI_HII_PACKAGE_FORMS);
  return package;
}

// The shared question header takes 11 bytes, five 16-bit fields and the flags, and must come
// before the opcode's own fields in tail. That leaves tail 114 bytes before Raw throws.
IfrBuilder &IfrBuilder::Question(UINT8 opcode, const QuestionInfo &q, const std::vector<UINT8> &tail, Scope scope) {
  Body b;
  b.Put(q.prompt).Put(q.help).Put(q.questionId).Put(q.varStoreId).Put(q.varOffset).Put(q.flags);
  b.PutBytes(tail.data(), tail.size());
  return Raw(opcode, b.bytes.data(), b.bytes.size(), scope);
}

// ---- Form sets, forms, varstores, defaults ----

IfrBuilder &IfrBuilder::FormSet(const EFI_GUID &guid, EFI_STRING_ID title, EFI_STRING_ID help,
                                std::initializer_list<EFI_GUID> classGuids) {
  // The count is stored in a two-bit field of the flags byte, so 3 is the largest it can express.
  if (classGuids.size() > 3) throw std::invalid_argument("a form set names at most 3 class GUIDs");
  Body b;
  b.Put(guid).Put(title).Put(help).Put((UINT8)classGuids.size());
  for (const EFI_GUID &g : classGuids) b.Put(g);
  return Raw(EFI_IFR_FORM_SET_OP, b.bytes.data(), b.bytes.size(), Scope::Open);
}

IfrBuilder &IfrBuilder::Form(EFI_FORM_ID formId, EFI_STRING_ID title) {
  Body b;
  b.Put(formId).Put(title);
  return Raw(EFI_IFR_FORM_OP, b.bytes.data(), b.bytes.size(), Scope::Open);
}

// The number of methods is not stored; a reader derives it from the opcode length.
IfrBuilder &IfrBuilder::FormMap(EFI_FORM_ID formId, std::initializer_list<EFI_IFR_FORM_MAP_METHOD> methods) {
  Body b;
  b.Put(formId);
  for (const auto &m : methods) b.Put(m);
  return Raw(EFI_IFR_FORM_MAP_OP, b.bytes.data(), b.bytes.size(), Scope::Open);
}

IfrBuilder &IfrBuilder::VarStore(const EFI_GUID &guid, EFI_VARSTORE_ID id, UINT16 size, const std::string &name) {
  Body b;
  // The name is stored as 8-bit characters with its terminating NUL, hence the + 1. After 20 bytes
  // of fixed fields, a name can have at most 104 characters.
  b.Put(guid).Put(id).Put(size).PutBytes(name.c_str(), name.size() + 1);
  return Raw(EFI_IFR_VARSTORE_OP, b.bytes.data(), b.bytes.size());
}

IfrBuilder &IfrBuilder::VarStoreEfi(const EFI_GUID &guid, EFI_VARSTORE_ID id, UINT32 attributes, UINT16 size,
                                    const std::string &name) {
  Body b;
  // Here the id comes before the GUID, the reverse of VarStore. The fixed fields take 24 bytes,
  // which leaves 100 characters for the name; GenVar0 gives an opcode of 34 bytes.
  b.Put(id).Put(guid).Put(attributes).Put(size).PutBytes(name.c_str(), name.size() + 1);
  return Raw(EFI_IFR_VARSTORE_EFI_OP, b.bytes.data(), b.bytes.size());
}

IfrBuilder &IfrBuilder::VarStoreNameValue(const EFI_GUID &guid, EFI_VARSTORE_ID id) {
  Body b;
  b.Put(id).Put(guid);
  return Raw(EFI_IFR_VARSTORE_NAME_VALUE_OP, b.bytes.data(), b.bytes.size());
}

IfrBuilder &IfrBuilder::VarStoreDevice(EFI_STRING_ID devicePath) {
  return Raw(EFI_IFR_VARSTORE_DEVICE_OP, &devicePath, sizeof(devicePath));
}

// Declares the defaultId that Default and its variants, and ResetButton, refer to.
IfrBuilder &IfrBuilder::DefaultStore(EFI_STRING_ID name, UINT16 defaultId) {
  Body b;
  b.Put(name).Put(defaultId);
  return Raw(EFI_IFR_DEFAULTSTORE_OP, b.bytes.data(), b.bytes.size());
}

// Writes only as many bytes of the union as the type uses: a 16-bit number gives 2 + 1 + 2 bytes
// of body, 7 with the header. It belongs in the scope of its question, which must have been opened
// with Scope::Open.
IfrBuilder &IfrBuilder::Default(UINT16 defaultId, UINT8 type, const EFI_IFR_TYPE_VALUE &value) {
  Body b;
  b.Put(defaultId).Put(type).PutBytes(&value, IfrTypeValueSize(type));
  return Raw(EFI_IFR_DEFAULT_OP, b.bytes.data(), b.bytes.size());
}

// The buffer's length is not stored separately; it is what remains of the opcode after the id and
// type.
IfrBuilder &IfrBuilder::DefaultBuffer(UINT16 defaultId, const std::vector<UINT8> &bytes) {
  Body b;
  b.Put(defaultId).Put(EFI_IFR_TYPE_BUFFER).PutBytes(bytes.data(), bytes.size());
  return Raw(EFI_IFR_DEFAULT_OP, b.bytes.data(), b.bytes.size());
}

// Stores no value bytes. The opened scope supplies the value, so the caller must write its
// contents and then call End.
IfrBuilder &IfrBuilder::DefaultExpression(UINT16 defaultId, UINT8 type) {
  Body b;
  b.Put(defaultId).Put(type);
  return Raw(EFI_IFR_DEFAULT_OP, b.bytes.data(), b.bytes.size(), Scope::Open);
}

IfrBuilder &IfrBuilder::Value() { return Raw(EFI_IFR_VALUE_OP, nullptr, 0, Scope::Open); }
// The rule's expression goes into this scope; RuleRef refers to it by the same id.
IfrBuilder &IfrBuilder::Rule(UINT8 ruleId) { return Raw(EFI_IFR_RULE_OP, &ruleId, 1, Scope::Open); }

// ---- Statements ----

IfrBuilder &IfrBuilder::Subtitle(EFI_STRING_ID prompt, EFI_STRING_ID help, UINT8 flags, Scope scope) {
  Body b;
  b.Put(prompt).Put(help).Put(flags);
  return Raw(EFI_IFR_SUBTITLE_OP, b.bytes.data(), b.bytes.size(), scope);
}

IfrBuilder &IfrBuilder::Text(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_STRING_ID textTwo, Scope scope) {
  Body b;
  b.Put(prompt).Put(help).Put(textTwo);
  return Raw(EFI_IFR_TEXT_OP, b.bytes.data(), b.bytes.size(), scope);
}

// Image and Animation attach to the statement whose scope they are written in, so that statement
// has to be opened with Scope::Open.
IfrBuilder &IfrBuilder::Image(EFI_IMAGE_ID id) { return Raw(EFI_IFR_IMAGE_OP, &id, sizeof(id)); }
IfrBuilder &IfrBuilder::Animation(EFI_ANIMATION_ID id) { return Raw(EFI_IFR_ANIMATION_OP, &id, sizeof(id)); }

IfrBuilder &IfrBuilder::ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_DEFAULT_ID defaultId,
                                    Scope scope) {
  Body b;
  b.Put(prompt).Put(help).Put(defaultId);
  return Raw(EFI_IFR_RESET_BUTTON_OP, b.bytes.data(), b.bytes.size(), scope);
}

IfrBuilder &IfrBuilder::Locked() { return Raw(EFI_IFR_LOCKED_OP, nullptr, 0); }
IfrBuilder &IfrBuilder::ModalTag() { return Raw(EFI_IFR_MODAL_TAG_OP, nullptr, 0); }

// ---- Questions ----

IfrBuilder &IfrBuilder::Action(const QuestionInfo &q, EFI_STRING_ID questionConfig, Scope scope) {
  return Question(EFI_IFR_ACTION_OP, q, Body{}.Put(questionConfig).bytes, scope);
}

// Ref to Ref5 share one opcode, and a reader tells the forms apart by length alone: 15, 17, 33 and
// 35 bytes for Ref to Ref4, and 13 for Ref5. A field added to or dropped from a tail would turn
// one form into another.
IfrBuilder &IfrBuilder::Ref(const QuestionInfo &q, EFI_FORM_ID formId, Scope scope) {
  return Question(EFI_IFR_REF_OP, q, Body{}.Put(formId).bytes, scope);
}

IfrBuilder &IfrBuilder::Ref2(const QuestionInfo &q, EFI_FORM_ID formId, EFI_QUESTION_ID target, Scope scope) {
  return Question(EFI_IFR_REF_OP, q, Body{}.Put(formId).Put(target).bytes, scope);
}

IfrBuilder &IfrBuilder::Ref3(const QuestionInfo &q, EFI_FORM_ID formId, EFI_QUESTION_ID target,
                             const EFI_GUID &formSet, Scope scope) {
  return Question(EFI_IFR_REF_OP, q, Body{}.Put(formId).Put(target).Put(formSet).bytes, scope);
}

IfrBuilder &IfrBuilder::Ref4(const QuestionInfo &q, EFI_FORM_ID formId, EFI_QUESTION_ID target,
                             const EFI_GUID &formSet, EFI_STRING_ID devicePath, Scope scope) {
  return Question(EFI_IFR_REF_OP, q, Body{}.Put(formId).Put(target).Put(formSet).Put(devicePath).bytes, scope);
}

// No target fields at all: the destination comes from the question's value instead of the opcode.
IfrBuilder &IfrBuilder::Ref5(const QuestionInfo &q, Scope scope) { return Question(EFI_IFR_REF_OP, q, {}, scope); }

IfrBuilder &IfrBuilder::CheckBox(const QuestionInfo &q, UINT8 flags, Scope scope) {
  // The braces make a vector holding this one byte, not a vector of that many elements.
  return Question(EFI_IFR_CHECKBOX_OP, q, {flags}, scope);
}

IfrBuilder &IfrBuilder::Numeric(const QuestionInfo &q, UINT8 flags, UINT64 min, UINT64 max, UINT64 step,
                                Scope scope) {
  // The flags decide the width of min, max and step together, so a limit too large for it loses
  // its high bytes. With 2-byte values the tail is 1 + 3 * 2 = 7 bytes and the whole opcode 20.
  const UINTN size = NumericSize(flags);
  Body b;
  b.Put(flags).PutValue(min, size).PutValue(max, size).PutValue(step, size);
  return Question(EFI_IFR_NUMERIC_OP, q, b.bytes, scope);
}

IfrBuilder &IfrBuilder::OneOf(const QuestionInfo &q, UINT8 flags, UINT64 min, UINT64 max, UINT64 step) {
  const UINTN size = NumericSize(flags);
  Body b;
  b.Put(flags).PutValue(min, size).PutValue(max, size).PutValue(step, size);
  // The scope stays open for OneOfOption calls, so the caller owes one End even if it adds no
  // options.
  return Question(EFI_IFR_ONE_OF_OP, q, b.bytes, Scope::Open);
}

// The value's width follows type, not the flags of the enclosing one-of, so the caller keeps the
// two in step. The value arrives as 64 bits, so type must be one of at most 8 bytes.
IfrBuilder &IfrBuilder::OneOfOption(EFI_STRING_ID option, UINT8 flags, UINT8 type, UINT64 value) {
  Body b;
  b.Put(option).Put(flags).Put(type).PutValue(value, IfrTypeValueSize(type));
  return Raw(EFI_IFR_ONE_OF_OPTION_OP, b.bytes.data(), b.bytes.size());
}

IfrBuilder &IfrBuilder::OrderedList(const QuestionInfo &q, UINT8 maxContainers, UINT8 flags) {
  // Opens a scope for its options, as OneOf does, and needs the matching End.
  return Question(EFI_IFR_ORDERED_LIST_OP, q, {maxContainers, flags}, Scope::Open);
}

IfrBuilder &IfrBuilder::String(const QuestionInfo &q, UINT8 minSize, UINT8 maxSize, UINT8 flags, Scope scope) {
  return Question(EFI_IFR_STRING_OP, q, {minSize, maxSize, flags}, scope);
}

IfrBuilder &IfrBuilder::Password(const QuestionInfo &q, UINT16 minSize, UINT16 maxSize, Scope scope) {
  // The limits are 16 bits wide here, but only 8 in String.
  return Question(EFI_IFR_PASSWORD_OP, q, Body{}.Put(minSize).Put(maxSize).bytes, scope);
}

IfrBuilder &IfrBuilder::Date(const QuestionInfo &q, UINT8 flags, Scope scope) {
  return Question(EFI_IFR_DATE_OP, q, {flags}, scope);
}

IfrBuilder &IfrBuilder::Time(const QuestionInfo &q, UINT8 flags, Scope scope) {
  return Question(EFI_IFR_TIME_OP, q, {flags}, scope);
}

// ---- Conditions and attributes ----

IfrBuilder &IfrBuilder::SuppressIf() { return Raw(EFI_IFR_SUPPRESS_IF_OP, nullptr, 0, Scope::Open); }
// The scope of a suppress, gray-out or disable condition holds its expression first and then the
// statements it governs. End therefore comes after the last of those, not after the expression.
IfrBuilder &IfrBuilder::GrayOutIf() { return Raw(EFI_IFR_GRAY_OUT_IF_OP, nullptr, 0, Scope::Open); }
IfrBuilder &IfrBuilder::DisableIf() { return Raw(EFI_IFR_DISABLE_IF_OP, nullptr, 0, Scope::Open); }
// Goes inside the scope of the question it checks and holds only an expression; the error string
// is shown when that is true. NoSubmitIf and WarningIf are laid out the same way, the latter with
// a timeout added.
IfrBuilder &IfrBuilder::InconsistentIf(EFI_STRING_ID error) {
  return Raw(EFI_IFR_INCONSISTENT_IF_OP, &error, sizeof(error), Scope::Open);
}
IfrBuilder &IfrBuilder::NoSubmitIf(EFI_STRING_ID error) {
  return Raw(EFI_IFR_NO_SUBMIT_IF_OP, &error, sizeof(error), Scope::Open);
}
IfrBuilder &IfrBuilder::WarningIf(EFI_STRING_ID warning, UINT8 timeOut) {
  Body b;
  b.Put(warning).Put(timeOut);
  return Raw(EFI_IFR_WARNING_IF_OP, b.bytes.data(), b.bytes.size(), Scope::Open);
}
// Refresh, RefreshId and Security open no scope, so no End follows them.
IfrBuilder &IfrBuilder::Refresh(UINT8 interval) { return Raw(EFI_IFR_REFRESH_OP, &interval, 1); }
IfrBuilder &IfrBuilder::RefreshId(const EFI_GUID &group) {
  return Raw(EFI_IFR_REFRESH_ID_OP, &group, sizeof(group));
}
IfrBuilder &IfrBuilder::Security(const EFI_GUID &permissions) {
  return Raw(EFI_IFR_SECURITY_OP, &permissions, sizeof(permissions));
}

// Extension opcodes: the GUID says how to read the data after it, which can have at most 109
// bytes.
IfrBuilder &IfrBuilder::Guid(const EFI_GUID &guid, const std::vector<UINT8> &data, Scope scope) {
  Body b;
  b.Put(guid).PutBytes(data.data(), data.size());
  return Raw(EFI_IFR_GUID_OP, b.bytes.data(), b.bytes.size(), scope);
}

// The class, subclass and label forms are Guid opcodes under the same GUID. The extended opcode at
// the start of the data tells them apart, so it must come before the number.
IfrBuilder &IfrBuilder::GuidClass(UINT16 formSetClass) {
  return Guid(EFI_IFR_TIANO_GUID, Body{}.Put(EFI_IFR_EXTEND_OP_CLASS).Put(formSetClass).bytes);
}
IfrBuilder &IfrBuilder::GuidSubClass(UINT16 subClass) {
  return Guid(EFI_IFR_TIANO_GUID, Body{}.Put(EFI_IFR_EXTEND_OP_SUBCLASS).Put(subClass).bytes);
}
IfrBuilder &IfrBuilder::GuidLabel(UINT16 number) {
  return Guid(EFI_IFR_TIANO_GUID, Body{}.Put(EFI_IFR_EXTEND_OP_LABEL).Put(number).bytes);
}

// ---- Expressions ----

IfrBuilder &IfrBuilder::EqIdVal(EFI_QUESTION_ID id, UINT16 value) {
  Body b;
  b.Put(id).Put(value);
  return Raw(EFI_IFR_EQ_ID_VAL_OP, b.bytes.data(), b.bytes.size());
}
// Compares the values of two questions, while EqIdVal compares one with a constant.
IfrBuilder &IfrBuilder::EqIdId(EFI_QUESTION_ID a, EFI_QUESTION_ID bId) {
  Body b;
  b.Put(a).Put(bId);
  return Raw(EFI_IFR_EQ_ID_ID_OP, b.bytes.data(), b.bytes.size());
}
IfrBuilder &IfrBuilder::EqIdValList(EFI_QUESTION_ID id, const std::vector<UINT16> &values) {
  Body b;
  // The count must precede the values and be 16 bits wide. Two values give a 10-byte opcode; more
  // than 60 make Raw throw.
  b.Put(id).Put((UINT16)values.size());
  for (UINT16 v : values) b.Put(v);
  return Raw(EFI_IFR_EQ_ID_VAL_LIST_OP, b.bytes.data(), b.bytes.size());
}
// The constants are copied straight from the parameter, so the method chosen fixes the operand's
// width.
IfrBuilder &IfrBuilder::Uint8(UINT8 v) { return Raw(EFI_IFR_UINT8_OP, &v, sizeof(v)); }
IfrBuilder &IfrBuilder::Uint16(UINT16 v) { return Raw(EFI_IFR_UINT16_OP, &v, sizeof(v)); }
IfrBuilder &IfrBuilder::Uint32(UINT32 v) { return Raw(EFI_IFR_UINT32_OP, &v, sizeof(v)); }
IfrBuilder &IfrBuilder::Uint64(UINT64 v) { return Raw(EFI_IFR_UINT64_OP, &v, sizeof(v)); }
IfrBuilder &IfrBuilder::QuestionRef1(EFI_QUESTION_ID id) { return Raw(EFI_IFR_QUESTION_REF1_OP, &id, sizeof(id)); }
IfrBuilder &IfrBuilder::QuestionRef2() { return Raw(EFI_IFR_QUESTION_REF2_OP, nullptr, 0); }
// The three overloads share an opcode and differ by length: 2 bytes, 4 with a device path, 20 with
// a form set GUID as well.
IfrBuilder &IfrBuilder::QuestionRef3() { return Raw(EFI_IFR_QUESTION_REF3_OP, nullptr, 0); }
IfrBuilder &IfrBuilder::QuestionRef3(EFI_STRING_ID devicePath) {
  return Raw(EFI_IFR_QUESTION_REF3_OP, &devicePath, sizeof(devicePath));
}
IfrBuilder &IfrBuilder::QuestionRef3(EFI_STRING_ID devicePath, const EFI_GUID &formSet) {
  Body b;
  b.Put(devicePath).Put(formSet);
  return Raw(EFI_IFR_QUESTION_REF3_OP, b.bytes.data(), b.bytes.size());
}
IfrBuilder &IfrBuilder::RuleRef(UINT8 ruleId) { return Raw(EFI_IFR_RULE_REF_OP, &ruleId, 1); }
IfrBuilder &IfrBuilder::StringRef1(EFI_STRING_ID id) { return Raw(EFI_IFR_STRING_REF1_OP, &id, sizeof(id)); }
IfrBuilder &IfrBuilder::StringRef2() { return Raw(EFI_IFR_STRING_REF2_OP, nullptr, 0); }
IfrBuilder &IfrBuilder::This() { return Raw(EFI_IFR_THIS_OP, nullptr, 0); }
// Get and Set have the same 5-byte body and differ only in the opcode. As in a question header,
// the second field is an offset or a name string id, depending on the kind of varstore.
IfrBuilder &IfrBuilder::Get(EFI_VARSTORE_ID id, UINT16 offsetOrName, UINT8 type) {
  Body b;
  b.Put(id).Put(offsetOrName).Put(type);
  return Raw(EFI_IFR_GET_OP, b.bytes.data(), b.bytes.size());
}
IfrBuilder &IfrBuilder::Set(EFI_VARSTORE_ID id, UINT16 offsetOrName, UINT8 type) {
  Body b;
  b.Put(id).Put(offsetOrName).Put(type);
  return Raw(EFI_IFR_SET_OP, b.bytes.data(), b.bytes.size());
}
IfrBuilder &IfrBuilder::Read() { return Raw(EFI_IFR_READ_OP, nullptr, 0, Scope::Open); }
IfrBuilder &IfrBuilder::Write() { return Raw(EFI_IFR_WRITE_OP, nullptr, 0, Scope::Open); }
IfrBuilder &IfrBuilder::ToString(UINT8 format) { return Raw(EFI_IFR_TO_STRING_OP, &format, 1); }
IfrBuilder &IfrBuilder::Find(UINT8 format) { return Raw(EFI_IFR_FIND_OP, &format, 1); }
IfrBuilder &IfrBuilder::Span(UINT8 flags) { return Raw(EFI_IFR_SPAN_OP, &flags, 1); }
IfrBuilder &IfrBuilder::Match2(const EFI_GUID &syntax) { return Raw(EFI_IFR_MATCH2_OP, &syntax, sizeof(syntax)); }
// The scope holds pairs of expressions, a value to match and the result for it.
IfrBuilder &IfrBuilder::Map() { return Raw(EFI_IFR_MAP_OP, nullptr, 0, Scope::Open); }
// Operands are taken from the expression stack, so they are written before the operator: Uint8(1),
// Uint8(2), Add() yields 3. No scope is opened, so opcodes that need one, such as Map or Read,
// must go through their own methods.
IfrBuilder &IfrBuilder::Operator(UINT8 opcode) { return Raw(opcode, nullptr, 0); }

}  // namespace vexo::fwbuild
