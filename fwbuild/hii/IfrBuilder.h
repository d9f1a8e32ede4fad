// Writes IFR: one method per opcode, lengths and scope bits computed, scopes tracked so that
// End() closes the innermost one and Finish() closes what is still open.
#pragma once

#include <uefi/Ifr.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vexo::fwbuild {

// The question header fields every question opcode carries.
struct QuestionInfo {
  EFI_STRING_ID prompt = 0;
  EFI_STRING_ID help = 0;
  EFI_QUESTION_ID questionId = 0;
  EFI_VARSTORE_ID varStoreId = 0;
  UINT16 varOffset = 0;  // or the name string id of a name/value varstore
  UINT8 flags = 0;
};

// Questions and statements that may carry defaults, options or conditions open a scope on request.
enum class Scope { None, Open };

class IfrBuilder {
 public:
  // ---- Form sets, forms, varstores, defaults ----
  IfrBuilder &FormSet(const EFI_GUID &guid, EFI_STRING_ID title, EFI_STRING_ID help,
                      std::initializer_list<EFI_GUID> classGuids = {EFI_HII_PLATFORM_SETUP_FORMSET_GUID});
  IfrBuilder &Form(EFI_FORM_ID formId, EFI_STRING_ID title);
  IfrBuilder &FormMap(EFI_FORM_ID formId, std::initializer_list<EFI_IFR_FORM_MAP_METHOD> methods);
  IfrBuilder &VarStore(const EFI_GUID &guid, EFI_VARSTORE_ID id, UINT16 size, const std::string &name);
  IfrBuilder &VarStoreEfi(const EFI_GUID &guid, EFI_VARSTORE_ID id, UINT32 attributes, UINT16 size,
                          const std::string &name);
  IfrBuilder &VarStoreNameValue(const EFI_GUID &guid, EFI_VARSTORE_ID id);
  IfrBuilder &VarStoreDevice(EFI_STRING_ID devicePath);
  IfrBuilder &DefaultStore(EFI_STRING_ID name, UINT16 defaultId);
  // A DEFAULT with a constant of the type; value holds at least IfrTypeValueSize(type) bytes.
  IfrBuilder &Default(UINT16 defaultId, UINT8 type, const EFI_IFR_TYPE_VALUE &value);
  IfrBuilder &DefaultBuffer(UINT16 defaultId, const std::vector<UINT8> &bytes);
  // A DEFAULT whose value is the expression in its scope (closed by End()).
  IfrBuilder &DefaultExpression(UINT16 defaultId, UINT8 type);
  IfrBuilder &Value();  // opens a scope for the expression
  IfrBuilder &Rule(UINT8 ruleId);
  IfrBuilder &End();

  // ---- Statements ----
  IfrBuilder &Subtitle(EFI_STRING_ID prompt, EFI_STRING_ID help = 0, UINT8 flags = 0, Scope scope = Scope::None);
  IfrBuilder &Text(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_STRING_ID textTwo, Scope scope = Scope::None);
  IfrBuilder &Image(EFI_IMAGE_ID id);
  IfrBuilder &Animation(EFI_ANIMATION_ID id);
  IfrBuilder &ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_DEFAULT_ID defaultId,
                          Scope scope = Scope::None);
  IfrBuilder &Locked();
  IfrBuilder &ModalTag();

  // ---- Questions ----
  IfrBuilder &Action(const QuestionInfo &q, EFI_STRING_ID questionConfig, Scope scope = Scope::None);
  IfrBuilder &Ref(const QuestionInfo &q, EFI_FORM_ID formId, Scope scope = Scope::None);
  IfrBuilder &Ref2(const QuestionInfo &q, EFI_FORM_ID formId, EFI_QUESTION_ID target, Scope scope = Scope::None);
  IfrBuilder &Ref3(const QuestionInfo &q, EFI_FORM_ID formId, EFI_QUESTION_ID target, const EFI_GUID &formSet,
                   Scope scope = Scope::None);
  IfrBuilder &Ref4(const QuestionInfo &q, EFI_FORM_ID formId, EFI_QUESTION_ID target, const EFI_GUID &formSet,
                   EFI_STRING_ID devicePath, Scope scope = Scope::None);
  IfrBuilder &Ref5(const QuestionInfo &q, Scope scope = Scope::None);
  IfrBuilder &CheckBox(const QuestionInfo &q, UINT8 flags = 0, Scope scope = Scope::None);
  // NUMERIC and ONE_OF: the value size is flags & EFI_IFR_NUMERIC_SIZE; ONE_OF always opens a
  // scope for its options.
  IfrBuilder &Numeric(const QuestionInfo &q, UINT8 flags, UINT64 min, UINT64 max, UINT64 step,
                      Scope scope = Scope::None);
  IfrBuilder &OneOf(const QuestionInfo &q, UINT8 flags, UINT64 min = 0, UINT64 max = 0, UINT64 step = 0);
  IfrBuilder &OneOfOption(EFI_STRING_ID option, UINT8 flags, UINT8 type, UINT64 value);
  IfrBuilder &OrderedList(const QuestionInfo &q, UINT8 maxContainers, UINT8 flags = 0);
  IfrBuilder &String(const QuestionInfo &q, UINT8 minSize, UINT8 maxSize, UINT8 flags = 0,
                     Scope scope = Scope::None);
  IfrBuilder &Password(const QuestionInfo &q, UINT16 minSize, UINT16 maxSize, Scope scope = Scope::None);
  IfrBuilder &Date(const QuestionInfo &q, UINT8 flags = 0, Scope scope = Scope::None);
  IfrBuilder &Time(const QuestionInfo &q, UINT8 flags = 0, Scope scope = Scope::None);

  // ---- Conditions and attributes (the condition opcodes open a scope) ----
  IfrBuilder &SuppressIf();
  IfrBuilder &GrayOutIf();
  IfrBuilder &DisableIf();
  IfrBuilder &InconsistentIf(EFI_STRING_ID error);
  IfrBuilder &NoSubmitIf(EFI_STRING_ID error);
  IfrBuilder &WarningIf(EFI_STRING_ID warning, UINT8 timeOut);
  IfrBuilder &Refresh(UINT8 interval);
  IfrBuilder &RefreshId(const EFI_GUID &group);
  IfrBuilder &Security(const EFI_GUID &permissions);
  IfrBuilder &Guid(const EFI_GUID &guid, const std::vector<UINT8> &data = {}, Scope scope = Scope::None);
  IfrBuilder &GuidClass(UINT16 formSetClass);
  IfrBuilder &GuidSubClass(UINT16 subClass);
  IfrBuilder &GuidLabel(UINT16 number);

  // ---- Expressions ----
  IfrBuilder &EqIdVal(EFI_QUESTION_ID id, UINT16 value);
  IfrBuilder &EqIdId(EFI_QUESTION_ID a, EFI_QUESTION_ID b);
  IfrBuilder &EqIdValList(EFI_QUESTION_ID id, const std::vector<UINT16> &values);
  IfrBuilder &Uint8(UINT8 v);
  IfrBuilder &Uint16(UINT16 v);
  IfrBuilder &Uint32(UINT32 v);
  IfrBuilder &Uint64(UINT64 v);
  IfrBuilder &QuestionRef1(EFI_QUESTION_ID id);
  IfrBuilder &QuestionRef2();
  IfrBuilder &QuestionRef3();
  IfrBuilder &QuestionRef3(EFI_STRING_ID devicePath);
  IfrBuilder &QuestionRef3(EFI_STRING_ID devicePath, const EFI_GUID &formSet);
  IfrBuilder &RuleRef(UINT8 ruleId);
  IfrBuilder &StringRef1(EFI_STRING_ID id);
  IfrBuilder &StringRef2();
  IfrBuilder &This();
  IfrBuilder &Get(EFI_VARSTORE_ID id, UINT16 offsetOrName, UINT8 type);
  IfrBuilder &Set(EFI_VARSTORE_ID id, UINT16 offsetOrName, UINT8 type);
  // READ and WRITE open a scope holding their expression (closed by End()).
  IfrBuilder &Read();
  IfrBuilder &Write();
  IfrBuilder &ToString(UINT8 format);
  IfrBuilder &Find(UINT8 format);
  IfrBuilder &Span(UINT8 flags);
  IfrBuilder &Match2(const EFI_GUID &syntax);
  IfrBuilder &Map();  // opens a scope
  // Every operator without operands, by opcode (AND, OR, NOT, EQUAL ... TRUE, ZERO, ONES ...).
  IfrBuilder &Operator(UINT8 opcode);
  IfrBuilder &And() { return Operator(EFI_IFR_AND_OP); }
  IfrBuilder &Or() { return Operator(EFI_IFR_OR_OP); }
  IfrBuilder &Not() { return Operator(EFI_IFR_NOT_OP); }
  IfrBuilder &Equal() { return Operator(EFI_IFR_EQUAL_OP); }
  IfrBuilder &NotEqual() { return Operator(EFI_IFR_NOT_EQUAL_OP); }
  IfrBuilder &GreaterThan() { return Operator(EFI_IFR_GREATER_THAN_OP); }
  IfrBuilder &GreaterEqual() { return Operator(EFI_IFR_GREATER_EQUAL_OP); }
  IfrBuilder &LessThan() { return Operator(EFI_IFR_LESS_THAN_OP); }
  IfrBuilder &LessEqual() { return Operator(EFI_IFR_LESS_EQUAL_OP); }
  IfrBuilder &BitwiseAnd() { return Operator(EFI_IFR_BITWISE_AND_OP); }
  IfrBuilder &BitwiseOr() { return Operator(EFI_IFR_BITWISE_OR_OP); }
  IfrBuilder &BitwiseNot() { return Operator(EFI_IFR_BITWISE_NOT_OP); }
  IfrBuilder &ShiftLeft() { return Operator(EFI_IFR_SHIFT_LEFT_OP); }
  IfrBuilder &ShiftRight() { return Operator(EFI_IFR_SHIFT_RIGHT_OP); }
  IfrBuilder &Add() { return Operator(EFI_IFR_ADD_OP); }
  IfrBuilder &Subtract() { return Operator(EFI_IFR_SUBTRACT_OP); }
  IfrBuilder &Multiply() { return Operator(EFI_IFR_MULTIPLY_OP); }
  IfrBuilder &Divide() { return Operator(EFI_IFR_DIVIDE_OP); }
  IfrBuilder &Modulo() { return Operator(EFI_IFR_MODULO_OP); }
  IfrBuilder &True() { return Operator(EFI_IFR_TRUE_OP); }
  IfrBuilder &False() { return Operator(EFI_IFR_FALSE_OP); }
  IfrBuilder &Zero() { return Operator(EFI_IFR_ZERO_OP); }
  IfrBuilder &One() { return Operator(EFI_IFR_ONE_OP); }
  IfrBuilder &Ones() { return Operator(EFI_IFR_ONES_OP); }
  IfrBuilder &Undefined() { return Operator(EFI_IFR_UNDEFINED_OP); }
  IfrBuilder &Length() { return Operator(EFI_IFR_LENGTH_OP); }
  IfrBuilder &Dup() { return Operator(EFI_IFR_DUP_OP); }
  IfrBuilder &Version() { return Operator(EFI_IFR_VERSION_OP); }
  IfrBuilder &ToUint() { return Operator(EFI_IFR_TO_UINT_OP); }
  IfrBuilder &ToBoolean() { return Operator(EFI_IFR_TO_BOOLEAN_OP); }
  IfrBuilder &ToLower() { return Operator(EFI_IFR_TO_LOWER_OP); }
  IfrBuilder &ToUpper() { return Operator(EFI_IFR_TO_UPPER_OP); }
  IfrBuilder &Mid() { return Operator(EFI_IFR_MID_OP); }
  IfrBuilder &Token() { return Operator(EFI_IFR_TOKEN_OP); }
  IfrBuilder &Conditional() { return Operator(EFI_IFR_CONDITIONAL_OP); }
  IfrBuilder &Catenate() { return Operator(EFI_IFR_CATENATE_OP); }
  IfrBuilder &Match() { return Operator(EFI_IFR_MATCH_OP); }

  // Any opcode from its body (the bytes after the 2-byte header).
  IfrBuilder &Raw(UINT8 opcode, const void *body, UINTN size, Scope scope = Scope::None);

  UINTN OpenScopes() const { return scopes_.size(); }
  // Byte offset where the next opcode will go.
  UINTN Offset() const { return bytes_.size(); }
  // Closes every open scope and returns the opcodes.
  std::vector<UINT8> Finish();
  // Finish() wrapped in a form package header.
  std::vector<UINT8> FormPackage();

 private:
  IfrBuilder &Question(UINT8 opcode, const QuestionInfo &q, const std::vector<UINT8> &tail, Scope scope);

  std::vector<UINT8> bytes_;
  std::vector<UINT8> scopes_;  // opcodes of the open scopes
};

}  // namespace vexo::fwbuild
