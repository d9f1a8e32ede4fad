/*
 * Runs IFR expressions, which are postfix byte code, on a stack of typed values. A condition
 * enters through EvaluateExpression and Run, which looks up the operator family of each opcode in
 * a table; a storage expression enters through EvaluateStorageExpression and RunStorage, which use
 * a second table and looser error rules. Both share the stack, the arithmetic, the comparisons and
 * the constants. Question operands come from ReadQuestionValue, which finds the control and reads
 * its cached bytes. Strings travel as ids, so a computed text is first registered as a new string
 * through the form services.
 */
#include "engine/forms/IfrExpression.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormSetParser.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/hii/Collation.h"

namespace vexo {
namespace {

using Text = std::u16string;

// Looks the protocol up once: the flag is set before the call, so a failed lookup is not repeated.
// While gBS is null the flag stays clear and a later call tries again. Null means no collation,
// and the callers then use the ASCII routines above and below.
EFI_UNICODE_COLLATION_PROTOCOL *Collation() {
  if (!gForms.CollationLocated && gBS != nullptr) {
    gForms.CollationLocated = TRUE;
    EFI_UNICODE_COLLATION_PROTOCOL *found = nullptr;
    if (!EFI_ERROR(LocateUnicodeCollation(&found))) gForms.Collation = found;
  }
  return gForms.Collation;
}

CHAR16 UpperAscii(CHAR16 c) { return (c >= u'a' && c <= u'z') ? (CHAR16)(c - 32) : c; }
CHAR16 LowerAscii(CHAR16 c) { return (c >= u'A' && c <= u'Z') ? (CHAR16)(c + 32) : c; }

// The protocol works in place on null-terminated text, so a terminator is added for the call and
// removed again to keep size() equal to the text length.
void ChangeCase(Text &T, bool Upper) {
  if (EFI_UNICODE_COLLATION_PROTOCOL *c = Collation()) {
    T.push_back(0);
    (Upper ? c->StrUpr : c->StrLwr)(c, T.data());
    T.pop_back();
    return;
  }
  // Without the protocol only a-z and A-Z change case; accented and other letters stay as they
  // are.
  for (CHAR16 &ch : T) ch = Upper ? UpperAscii(ch) : LowerAscii(ch);
}

// Case-insensitive match of '*', '?' and [set] patterns, for boards without Unicode Collation.
bool MatchPattern(const CHAR16 *S, const CHAR16 *P, UINTN Depth) {
  // Only a '*' recurses, one level for each star, so this bounds the stack use; a pattern that
  // needs more than 64 stars is no match.
  if (Depth > 64) return false;
  for (; *P; ++P) {
    if (*P == u'*') {
      // A star tries the rest of the pattern at every remaining position, the end of the text
      // included. For "*c" on "abc" it tries "abc", "bc" and then "c", which matches. The loop
      // leaves only by returning, so a star never reaches the code below.
      for (const CHAR16 *s = S;; ++s) {
        if (MatchPattern(s, P + 1, Depth + 1)) return true;
        if (*s == 0) return false;
      }
    }
    if (*S == 0) return false;
    if (*P == u'[') {
      bool hit = false;
      const CHAR16 *q = P + 1;
      for (; *q && *q != u']'; ++q) {
        // A range needs a character after the '-' that is not the closing bracket; otherwise the
        // '-' is an ordinary member. "[a-c]" accepts 'B', since 66 lies between 65 and 67 after
        // upper-casing. The extra step of 2 skips the rest of the range.
        if (q[1] == u'-' && q[2] && q[2] != u']') {
          hit |= UpperAscii(*S) >= UpperAscii(q[0]) && UpperAscii(*S) <= UpperAscii(q[2]);
          q += 2;
        } else {
          hit |= UpperAscii(*S) == UpperAscii(*q);
        }
      }
      // A set that reaches the end of the pattern without its ']' fails, even when a member
      // matched.
      if (!hit || *q == 0) return false;
      // P is left on the ']' and the loop's own increment moves past it.
      P = q;
    } else if (*P != u'?' && UpperAscii(*P) != UpperAscii(*S)) {
      return false;
    }
    ++S;
  }
  // The pattern must cover the whole text: "ab" does not match "abc".
  return *S == 0;
}

// Takes both texts by value because each gets a terminator for the C-style matchers, which must
// not show up in the caller's strings.
bool MetaMatch(Text S, Text P) {
  S.push_back(0);
  P.push_back(0);
  if (EFI_UNICODE_COLLATION_PROTOCOL *c = Collation()) return c->MetaiMatch(c, S.data(), P.data());
  return MatchPattern(S.data(), P.data(), 0);
}

// Picks the smallest integer type that holds Width bytes: 3 bytes become a Uint32, 5 or more a
// Uint64. At most 8 bytes are copied, the room this routine counts on in a value.
IfrValue ValueOfWidth(const UINT8 *Bytes, UINTN Width) {
  IfrValueType type = IfrValueType::Uint64;
  if (Width == 1) type = IfrValueType::Uint8;
  else if (Width == 2) type = IfrValueType::Uint16;
  else if (Width <= 4) type = IfrValueType::Uint32;
  IfrValue v = IfrValue::Typed(type);
  std::memcpy(v.Value, Bytes, Width < 8 ? Width : 8);
  return v;
}

// The recorded width wins and the question opcode's width fills in when it is 0. The cap of 8
// matters to ReadQuestionValue, which reads into an 8-byte buffer; a wider value is represented by
// its first 8 bytes.
UINTN ControlWidth(const SetupControl *C) {
  const UINTN width = C->ValueWidth ? C->ValueWidth : GetQuestionWidth(QuestionOpcodeOf(C));
  return width < 8 ? width : 8;
}

// The check control (type 9 or 22) evaluated through Asking, and the control before it.
const SetupControl *QuestionBeforeCheck(const SetupControl *Asking) {
  // The check is recognised by its condition chain pointer, not by its id, as the page may hold
  // several checks.
  const SetupPage *page = PageAt(gForms.Tables, Asking->PageIndex);
  const SetupControl *previous = nullptr;
  for (UINT32 j = 0; page && j < page->ControlCount; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, page, j);
    if (c == nullptr) continue;
    const bool check = c->ControlType == (UINT16)ControlType::InconsistentIf ||
                       c->ControlType == (UINT16)ControlType::NoSubmitIf;
    if (check && c->ConditionChain == Asking->ConditionChain) return previous;
    // Checks do not become the previous control, so two checks in a row after one question both
    // refer to that question. A check with no control before it gives nullptr.
    if (!check) previous = c;
  }
  return nullptr;
}

bool IsCheck(const SetupControl *C) {
  return C && (C->ControlType == (UINT16)ControlType::InconsistentIf ||
               C->ControlType == (UINT16)ControlType::NoSubmitIf);
}

// A row of an opcode table: the opcode and the routine that runs it.
template <class Run>
struct OpcodeRow {
  UINT8 Op;
  Run Handler;
};

// Linear search whose row count is deduced from the array. A nullptr result is an answer, not an
// error: Run takes it as the end of the expression, RunStorage as an opcode that only affects
// scope depth.
template <class Run, size_t N>
Run FindOpcodeRow(const OpcodeRow<Run> (&Rows)[N], UINT8 Op) {
  for (const OpcodeRow<Run> &row : Rows) {
    if (row.Op == Op) return row.Handler;
  }
  return nullptr;
}

// The state of a single evaluation. The stack is never cleared between runs, so an object serves
// one Run or RunStorage; the entry points and RuleRef each build a new one. Operators take their
// operands off the stack, last pushed first, and push their result; an error status ends a
// condition at once.
class Evaluation {
 public:
  // Control may be null. The package list is then 0, question reads use page 0 and a rule
  // reference finds nothing.
  Evaluation(const SetupControl *Control, UINTN Depth) : control_(Control), depth_(Depth) {
    handle_ = Control ? Control->HiiHandle : 0;
  }

  EFI_STATUS Run(const UINT8 *Condition, IfrValue *Result, UINTN *Consumed);
  EFI_STATUS RunStorage(const UINT8 *First, IfrValue *Result);

 private:
  using StorageStep = EFI_STATUS (Evaluation::*)(const UINT8 *Op, const UINT8 *End, const UINT8 **Next);
  // A storage step may set *Next when it has consumed a whole scope; a step that leaves it null
  // lets RunStorage advance by one opcode and keep the scope depth itself.
  static StorageStep StorageStepOf(UINT8 Op);
  EFI_STATUS StorageMap(const UINT8 *Op, const UINT8 *End, const UINT8 **Next);
  EFI_STATUS StorageAccess(const UINT8 *Op, const UINT8 *End, const UINT8 **Next);
  EFI_STATUS StorageNumbers(const UINT8 *Op, const UINT8 *End, const UINT8 **Next);
  EFI_STATUS StorageValues(const UINT8 *Op, const UINT8 *End, const UINT8 **Next);
  EFI_STATUS StorageThis(const UINT8 *Op, const UINT8 *End, const UINT8 **Next);
  using Family = EFI_STATUS (Evaluation::*)(const UINT8 *Op);
  static Family FamilyOf(UINT8 Op);
  EFI_STATUS Dispatch(const UINT8 *Op, bool *Handled);
  EFI_STATUS QuestionTests(const UINT8 *Op);
  EFI_STATUS Logic(const UINT8 *Op);
  EFI_STATUS Numbers(const UINT8 *Op);
  EFI_STATUS Constants(const UINT8 *Op);
  EFI_STATUS Conversions(const UINT8 *Op);
  EFI_STATUS Strings(const UINT8 *Op);
  EFI_STATUS Stack(const UINT8 *Op);
  // An operator with too few operands gets EFI_ACCESS_DENIED from here, and *V keeps its old
  // contents.
  EFI_STATUS Pop(IfrValue *V) {
    if (stack_.empty()) return EFI_ACCESS_DENIED;
    *V = stack_.back();
    stack_.pop_back();
    return EFI_SUCCESS;
  }
  void Push(const IfrValue &V) { stack_.push_back(V); }
  // Callers choose the status for an operand that is not a string, as the operators differ in it.
  EFI_STATUS PopString(Text *T, EFI_STATUS WrongType);
  EFI_STATUS PopIndex(UINT64 *Index);
  EFI_STATUS PushText(const Text &T);
  // Id 0 names no string, so it fails without asking the services; so does a run without services.
  bool TextOf(EFI_STRING_ID Id, Text *T) {
    return Id != 0 && gForms.Services != nullptr && gForms.Services->GetString(handle_, Id, T);
  }
  EFI_STATUS ReadQuestion(EFI_QUESTION_ID Id, UINTN Page, IfrValue *V) {
    return ReadQuestionValue(Id, Page, V, control_);
  }
  EFI_STATUS QuestionRef3(const UINT8 *Op);
  EFI_STATUS RuleRef(UINT8 RuleId);
  EFI_STATUS Arithmetic(UINT8 Op, bool Storage);
  EFI_STATUS Compare(UINT8 Op, bool Storage);

  const SetupControl *control_;
  // How many rule references lead to this evaluation: 0 at the entry points, one more in each
  // nested object.
  UINTN depth_;
  UINT64 handle_ = 0;
  std::vector<IfrValue> stack_;
  // Used by Run alone: it holds the opening opcode until the first opcode without an operator
  // family removes it.
  std::vector<UINT8> scopes_;
};

EFI_STATUS Evaluation::PopString(Text *T, EFI_STATUS WrongType) {
  IfrValue v;
  EFI_STATUS status = Pop(&v);
  if (EFI_ERROR(status)) return status;
  if (v.Kind() != IfrValueType::String) return WrongType;
  T->clear();
  // The operand has already left the stack when its text turns out to be missing, so a failure
  // here cannot be retried.
  if (!TextOf(v.AsStringId(), T)) return EFI_NOT_FOUND;
  return EFI_SUCCESS;
}

EFI_STATUS Evaluation::PopIndex(UINT64 *Index) {
  IfrValue v;
  EFI_STATUS status = Pop(&v);
  if (EFI_ERROR(status)) return status;
  if (!v.IsInteger()) return EFI_INVALID_PARAMETER;
  *Index = v.AsUint64();
  return EFI_SUCCESS;
}

// Registers the text in the control's package list and pushes the new id. Missing services and a
// refused string look the same to the caller: EFI_OUT_OF_RESOURCES.
EFI_STATUS Evaluation::PushText(const Text &T) {
  const EFI_STRING_ID id = gForms.Services ? gForms.Services->NewString(handle_, T) : 0;
  if (id == 0) return EFI_OUT_OF_RESOURCES;
  Push(IfrValue::String(id));
  return EFI_SUCCESS;
}

// The right operand is on top: pushing 10, then 3, then SUBTRACT gives 7. Types up to Date are
// taken as their 64-bit pattern, Booleans included; strings are refused. Results are Uint64
// whatever the operand types were.
EFI_STATUS Evaluation::Arithmetic(UINT8 Op, bool Storage) {
  IfrValue right, left;
  EFI_STATUS status = Pop(&right);
  if (!EFI_ERROR(status)) status = Pop(&left);
  if (EFI_ERROR(status)) return status;
  if (right.Type > (UINT8)IfrValueType::Date || left.Type > (UINT8)IfrValueType::Date) return EFI_INVALID_PARAMETER;
  const UINT64 a = left.AsUint64(), b = right.AsUint64();
  // Multiplication and division take a 32-bit right operand, so only the low half of b counts in
  // them. The zero test is made on this half too, which keeps the division itself from ever seeing
  // 0.
  const UINT32 low = (UINT32)b;
  // Division or modulo by zero has no value.
  const IfrValue undefined = IfrValue::Typed(Storage ? IfrValueType::Undefined : IfrValueType::NoValue);
  switch (Op) {
    case EFI_IFR_BITWISE_AND_OP: Push(IfrValue::Uint64(a & b)); break;
    case EFI_IFR_BITWISE_OR_OP: Push(IfrValue::Uint64(a | b)); break;
    // C++ leaves a shift of a 64-bit value by 64 or more undefined, so the count is taken modulo
    // 64: a count of 65 shifts by 1.
    case EFI_IFR_SHIFT_LEFT_OP: Push(IfrValue::Uint64(a << (b & 63))); break;
    case EFI_IFR_SHIFT_RIGHT_OP: Push(IfrValue::Uint64(a >> (b & 63))); break;
    case EFI_IFR_ADD_OP: Push(IfrValue::Uint64(a + b)); break;
    // Unsigned arithmetic wraps: 3 - 5 gives 0xFFFFFFFFFFFFFFFE.
    case EFI_IFR_SUBTRACT_OP: Push(IfrValue::Uint64(a - b)); break;
    case EFI_IFR_MULTIPLY_OP: Push(IfrValue::Uint64(a * low)); break;
    case EFI_IFR_DIVIDE_OP: Push(low == 0 ? undefined : IfrValue::Uint64(a / low)); break;
    case EFI_IFR_MODULO_OP:
      if (Storage) Push(IfrValue::Uint64(0));
      else Push(low == 0 ? undefined : IfrValue::Uint64(a % low));
      break;
    default: return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

EFI_STATUS Evaluation::Compare(UINT8 Op, bool Storage) {
  IfrValue right, left;
  EFI_STATUS status = Pop(&right);
  if (!EFI_ERROR(status)) status = Pop(&left);
  if (EFI_ERROR(status)) return status;
  // Only the right operand's type is tested here; CompareIfrValues checks the pair. In a storage
  // expression a mismatch still consumes both operands but pushes nothing and reports success,
  // while a condition fails.
  if (!(right.Type < (UINT8)IfrValueType::Time || right.Kind() == IfrValueType::String)) {
    return Storage ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  }
  EFI_STATUS compareStatus = EFI_SUCCESS;
  // A storage comparison passes no package list, so two strings compare only when their ids are
  // equal; different ids end in the error branch below.
  const INTN r = CompareIfrValues(left, right, handle_, !Storage, &compareStatus);
  if (EFI_ERROR(compareStatus)) return Storage ? EFI_SUCCESS : compareStatus;
  bool result = false;
  switch (Op) {
    case EFI_IFR_EQUAL_OP: result = r == 0; break;
    case EFI_IFR_NOT_EQUAL_OP: result = r != 0; break;
    case EFI_IFR_GREATER_THAN_OP: result = r > 0; break;
    case EFI_IFR_GREATER_EQUAL_OP: result = r >= 0; break;
    case EFI_IFR_LESS_THAN_OP: result = r < 0; break;
    // The default is LESS_EQUAL: Numbers and StorageNumbers send only the six comparison opcodes
    // here.
    default: result = r < 1; break;
  }
  Push(IfrValue::Boolean(result));
  return EFI_SUCCESS;
}

// Finds the rule among the controls of the asking control's page, where a Rule control keeps its
// rule id in QuestionId. The rule runs in a nested evaluation with its own stack, so it cannot
// touch the operands of this one; only its result is pushed.
EFI_STATUS Evaluation::RuleRef(UINT8 RuleId) {
  // Stops rules that refer to themselves or to each other, which would otherwise recurse without
  // end.
  if (depth_ + 1 >= kMaxRuleDepth) return EFI_INVALID_PARAMETER;
  const SetupPage *page = control_ ? PageAt(gForms.Tables, control_->PageIndex) : nullptr;
  for (UINT32 j = 0; page && j < page->ControlCount; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, page, j);
    if (c == nullptr || c->ControlType != (UINT16)ControlType::Rule || c->QuestionId != RuleId) continue;
    Evaluation nested(c, depth_ + 1);
    IfrValue value;
    UINTN consumed = 0;
    const EFI_STATUS status = nested.Run(ConditionChainOf(c), &value, &consumed);
    if (EFI_ERROR(status)) return status;
    Push(value);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

// Reads a question whose id is on the stack from one of three places: the page of a form set GUID,
// the page of a driver's device path, or the asking control's own page. A non-zero GUID takes
// precedence over the path.
EFI_STATUS Evaluation::QuestionRef3(const UINT8 *Op) {
  UINT64 id;
  EFI_STATUS status = PopIndex(&id);
  // An empty stack, an operand that is no integer and an id beyond 16 bits all give EFI_NOT_FOUND.
  if (EFI_ERROR(status) || id > 0xFFFF) return EFI_NOT_FOUND;
  const UINTN page = control_ ? control_->PageIndex : 0;
  EFI_GUID guid{};
  // 20 bytes are the 2-byte header, the 2-byte path id and the 16-byte GUID. A shorter opcode or a
  // zero GUID moves on to the path.
  if (IfrOpLength(Op) >= 20 && IfrField(Op, 4, &guid) && !IsZeroGuid(guid)) {
    UINTN target = 0;
    status = FindPageByFormSetGuid(guid, &target);
    if (EFI_ERROR(status)) return status;
    IfrValue v;
    status = ReadQuestion((EFI_QUESTION_ID)id, target, &v);
    if (!EFI_ERROR(status)) Push(v);
    return status;
  }
  const EFI_STRING_ID path = IfrFieldOr<UINT16>(Op, 2, 0);
  Text wanted;
  // A path id of 0, or one whose text cannot be read, falls through to the asking control's own
  // page instead of failing.
  if (path != 0 && TextOf(path, &wanted) && gForms.Services) {
    // The one top-level page whose driver's device path reads the same.
    INTN found = -1;
    const UINT32 pages = PageCount(gForms.Tables);
    for (UINT32 i = 0; i < pages; ++i) {
      const SetupPage *p = PageAt(gForms.Tables, i);
      Text text;
      // Top-level: no parent, or another driver's form set hosted under the dynamic-page host.
      if (p == nullptr || (p->ParentPageId != 0 && !(p->PageFlags & kPageDynamicTopLevel)) || p->HiiHandle == 0) {
        continue;
      }
      if (!gForms.Services->GetPackageListDevicePathText(p->HiiHandle, &text) || text != wanted) continue;
      // A second page with the same path makes the reference ambiguous, so it is refused rather
      // than settled by page order. The search therefore has to go through all pages even after a
      // hit.
      if (found >= 0) return EFI_INVALID_PARAMETER;
      found = i;
    }
    if (found < 0) return EFI_NOT_FOUND;
    IfrValue v;
    status = ReadQuestion((EFI_QUESTION_ID)id, (UINTN)found, &v);
    if (!EFI_ERROR(status)) Push(v);
    return status;
  }
  IfrValue v;
  status = ReadQuestion((EFI_QUESTION_ID)id, page, &v);
  if (!EFI_ERROR(status)) Push(v);
  return status;
}

// Question values and tests: EQ_ID_*, QUESTION_REF1-3, RULE_REF, THIS.
EFI_STATUS Evaluation::QuestionTests(const UINT8 *Op) {
  // An expression without a control reads its questions from page 0.
  const UINTN page = control_ ? control_->PageIndex : 0;
  const UINT8 op = IfrOpCode(Op);
  EFI_STATUS status = EFI_SUCCESS;
  IfrValue a, b;
  switch (op) {
    case EFI_IFR_EQ_ID_VAL_OP: {
      UINT16 id, value;
      if (!IfrField(Op, 2, &id) || !IfrField(Op, 4, &value)) return EFI_INVALID_PARAMETER;
      status = ReadQuestion(id, page, &a);
      if (EFI_ERROR(status)) return status;
      Push(IfrValue::Boolean(a.AsUint64() == value));
      return EFI_SUCCESS;
    }
    case EFI_IFR_EQ_ID_ID_OP: {
      UINT16 first, second;
      if (!IfrField(Op, 2, &first) || !IfrField(Op, 4, &second)) return EFI_INVALID_PARAMETER;
      status = ReadQuestion(first, page, &a);
      if (!EFI_ERROR(status)) status = ReadQuestion(second, page, &b);
      if (EFI_ERROR(status)) return status;
      // Strings are compared by their text in the asking control's package list, so two questions
      // with different string ids can still be equal.
      const INTN r = CompareIfrValues(a, b, handle_, true, &status);
      if (EFI_ERROR(status)) return status;
      Push(IfrValue::Boolean(r == 0));
      return EFI_SUCCESS;
    }
    case EFI_IFR_EQ_ID_VAL_LIST_OP: {
      UINT16 id, count;
      if (!IfrField(Op, 2, &id) || !IfrField(Op, 4, &count)) return EFI_INVALID_PARAMETER;
      status = ReadQuestion(id, page, &a);
      if (EFI_ERROR(status)) return status;
      bool any = false;
      // A count larger than the opcode can hold is cut short: with count 3 in a 10-byte opcode,
      // entries at +6 and +8 are read and the one at +10 does not fit.
      for (UINTN i = 0; i < count; ++i) {
        UINT16 entry;
        if (!IfrField(Op, 6 + 2 * i, &entry)) break;  // the list ends with the opcode
        any |= (UINT16)a.AsUint64() == entry;
      }
      Push(IfrValue::Boolean(any));
      return EFI_SUCCESS;
    }
    case EFI_IFR_RULE_REF_OP: {
      UINT8 rule;
      if (!IfrField(Op, 2, &rule)) return EFI_INVALID_PARAMETER;
      return RuleRef(rule);
    }
    case EFI_IFR_QUESTION_REF1_OP: {
      UINT16 id;
      if (!IfrField(Op, 2, &id)) return EFI_INVALID_PARAMETER;
      status = ReadQuestion(id, page, &a);
      if (!EFI_ERROR(status)) Push(a);
      return status;
    }
    case EFI_IFR_QUESTION_REF2_OP: {
      UINT64 id;
      status = PopIndex(&id);
      if (EFI_ERROR(status) || id > 0xFFFF) return EFI_NOT_FOUND;
      status = ReadQuestion((EFI_QUESTION_ID)id, page, &a);
      if (!EFI_ERROR(status)) Push(a);
      return status;
    }
    case EFI_IFR_QUESTION_REF3_OP:
      return QuestionRef3(Op);
    case EFI_IFR_THIS_OP:
      // In a check control its own id stands for the question before it; ReadQuestionValue makes
      // that switch because control_ is passed along.
      status = ReadQuestion(control_ ? control_->QuestionId : 0, page, &a);
      if (!EFI_ERROR(status)) Push(a);
      return status;
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// AND, OR, NOT and CONDITIONAL.
EFI_STATUS Evaluation::Logic(const UINT8 *Op) {
  const UINT8 op = IfrOpCode(Op);
  EFI_STATUS status = EFI_SUCCESS;
  IfrValue a, b, c;
  switch (op) {
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP:
      // Both operands were evaluated and pushed before this opcode, so there is no short circuit:
      // an error in either one has already ended the run. Numbers do not count as truth values
      // here.
      status = Pop(&a);
      if (!EFI_ERROR(status)) status = Pop(&b);
      if (EFI_ERROR(status)) return status;
      if (a.Kind() != IfrValueType::Boolean || b.Kind() != IfrValueType::Boolean) return EFI_INVALID_PARAMETER;
      Push(IfrValue::Boolean(op == EFI_IFR_AND_OP ? (a.AsBoolean() && b.AsBoolean()) : (a.AsBoolean() || b.AsBoolean())));
      return EFI_SUCCESS;
    case EFI_IFR_NOT_OP:
      status = Pop(&a);
      if (EFI_ERROR(status)) return status;
      if (a.Kind() != IfrValueType::Boolean) return EFI_INVALID_PARAMETER;
      Push(IfrValue::Boolean(!a.AsBoolean()));
      return EFI_SUCCESS;
    case EFI_IFR_CONDITIONAL_OP:
      // Pushed as condition, value if true, value if false.
      status = Pop(&a);
      if (!EFI_ERROR(status)) status = Pop(&b);
      if (!EFI_ERROR(status)) status = Pop(&c);
      if (EFI_ERROR(status)) return status;
      if (c.Kind() != IfrValueType::Boolean) return EFI_INVALID_PARAMETER;
      // Popping reverses the order of pushing: a is the value if false, b the value if true and c
      // the condition.
      Push(c.AsBoolean() ? b : a);
      return EFI_SUCCESS;
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// Comparisons, arithmetic and bit operations.
EFI_STATUS Evaluation::Numbers(const UINT8 *Op) {
  const UINT8 op = IfrOpCode(Op);
  EFI_STATUS status = EFI_SUCCESS;
  IfrValue a;
  switch (op) {
    case EFI_IFR_EQUAL_OP: case EFI_IFR_NOT_EQUAL_OP: case EFI_IFR_GREATER_THAN_OP:
    case EFI_IFR_GREATER_EQUAL_OP: case EFI_IFR_LESS_THAN_OP: case EFI_IFR_LESS_EQUAL_OP:
      return Compare(op, false);
    case EFI_IFR_BITWISE_AND_OP: case EFI_IFR_BITWISE_OR_OP: case EFI_IFR_SHIFT_LEFT_OP:
    case EFI_IFR_SHIFT_RIGHT_OP: case EFI_IFR_ADD_OP: case EFI_IFR_SUBTRACT_OP: case EFI_IFR_MULTIPLY_OP:
    case EFI_IFR_DIVIDE_OP: case EFI_IFR_MODULO_OP:
      return Arithmetic(op, false);
    case EFI_IFR_BITWISE_NOT_OP:
      status = Pop(&a);
      if (EFI_ERROR(status)) return status;
      if (a.Type > (UINT8)IfrValueType::Date) return EFI_INVALID_PARAMETER;
      // Inverts all 64 bits whatever the operand's width: NOT of a Uint8 0x01 gives
      // 0xFFFFFFFFFFFFFFFE.
      Push(IfrValue::Uint64(~a.AsUint64()));
      return EFI_SUCCESS;
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// Constants: UINT8-64, TRUE, FALSE, ZERO, ONE, ONES, UNDEFINED, VERSION.
EFI_STATUS Evaluation::Constants(const UINT8 *Op) {
  const UINT8 op = IfrOpCode(Op);
  IfrValue a;
  switch (op) {
    case EFI_IFR_VERSION_OP:
      Push(IfrValue::Of(IfrValueType::Uint16, 0x0231));
      return EFI_SUCCESS;
    case EFI_IFR_UINT8_OP: case EFI_IFR_UINT16_OP: case EFI_IFR_UINT32_OP: case EFI_IFR_UINT64_OP: {
      // The four opcodes are consecutive, so their distance from UINT8 gives both the size and the
      // value type: UINT32 is 2 away, hence 1 << 2 = 4 bytes, and needs an opcode of at least 6
      // bytes.
      const UINTN size = (UINTN)1 << (op - EFI_IFR_UINT8_OP);
      if (IfrOpLength(Op) < 2 + size) return EFI_INVALID_PARAMETER;
      a = IfrValue::Typed((IfrValueType)(op - EFI_IFR_UINT8_OP));
      std::memcpy(a.Value, Op + 2, size);
      Push(a);
      return EFI_SUCCESS;
    }
    case EFI_IFR_TRUE_OP: Push(IfrValue::Boolean(true)); return EFI_SUCCESS;
    case EFI_IFR_FALSE_OP: Push(IfrValue::Boolean(false)); return EFI_SUCCESS;
    case EFI_IFR_ZERO_OP: Push(IfrValue::Of(IfrValueType::Uint8, 0)); return EFI_SUCCESS;
    case EFI_IFR_ONE_OP: Push(IfrValue::Of(IfrValueType::Uint8, 1)); return EFI_SUCCESS;
    case EFI_IFR_ONES_OP: Push(IfrValue::Uint64(~(UINT64)0)); return EFI_SUCCESS;
    // Pushing succeeds; it is a later operator that meets the missing value. A comparison in a
    // condition, for example, fails on it.
    case EFI_IFR_UNDEFINED_OP: Push(IfrValue::Typed(IfrValueType::NoValue)); return EFI_SUCCESS;
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// TO_UINT, TO_STRING, TO_BOOLEAN, TO_LOWER/UPPER and LENGTH.
EFI_STATUS Evaluation::Conversions(const UINT8 *Op) {
  const UINT8 op = IfrOpCode(Op);
  EFI_STATUS status = EFI_SUCCESS;
  IfrValue a;
  Text s;
  switch (op) {
    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP:
      status = PopString(&s, EFI_UNSUPPORTED);
      if (EFI_ERROR(status)) return status;
      // The upper or lower case text becomes a new string; the one the operand id names is not
      // changed.
      ChangeCase(s, op == EFI_IFR_TO_UPPER_OP);
      return PushText(s);
    case EFI_IFR_TO_UINT_OP:
      status = Pop(&a);
      if (EFI_ERROR(status)) return status;
      if (a.Type <= (UINT8)IfrValueType::Date) {
        Push(IfrValue::Uint64(a.AsUint64()));
        return EFI_SUCCESS;
      }
      if (a.Kind() != IfrValueType::String) return EFI_UNSUPPORTED;
      if (!TextOf(a.AsStringId(), &s)) return EFI_NOT_FOUND;
      {
        // After this, "0x" and "0X" are the same prefix and the digit loop needs only A-F.
        for (CHAR16 &ch : s) ch = UpperAscii(ch);
        UINT64 value = 0;
        const size_t at = s.find(u"0X");
        if (at != Text::npos) {
          // Each digit moves the value up 4 bits and the first other character ends the number:
          // "0x1Fg" gives 1, then 31, and stops at the g. Beyond 16 significant digits the top
          // ones are shifted out.
          for (size_t i = at + 2; i < s.size(); ++i) {
            const CHAR16 ch = s[i];
            UINT64 digit;
            if (ch >= u'0' && ch <= u'9') digit = ch - u'0';
            else if (ch >= u'A' && ch <= u'F') digit = ch - u'A' + 10;
            else break;
            value = value << 4 | digit;
          }
        }
        Push(IfrValue::Uint64(value));
      }
      return EFI_SUCCESS;
    case EFI_IFR_TO_STRING_OP: {
      UINT8 format;
      if (!IfrField(Op, 2, &format)) return EFI_INVALID_PARAMETER;
      status = Pop(&a);
      if (EFI_ERROR(status)) return status;
      if (a.IsInteger()) {
        if (format > EFI_IFR_STRING_UPPERCASE_HEX) return EFI_UNSUPPORTED;
        char digits[60];
        const char *pattern = format <= 1 ? "%lld" : (format == 2 ? "%llx" : "%llX");
        // Formats 0 and 1 print signed decimal, so an all-ones value reads "-1". The longest
        // result, a sign and 19 digits, fits the buffer easily.
        if (format <= 1) std::snprintf(digits, sizeof(digits), pattern, (long long)a.AsUint64());
        else std::snprintf(digits, sizeof(digits), pattern, (unsigned long long)a.AsUint64());
        for (const char *d = digits; *d; ++d) s.push_back((CHAR16)*d);
        return PushText(s);
      }
      if (a.Kind() == IfrValueType::Boolean) return PushText(a.AsBoolean() ? u"True" : u"False");
      if (a.Kind() == IfrValueType::String) {
        Push(a);
        return EFI_SUCCESS;
      }
      return EFI_UNSUPPORTED;
    }
    case EFI_IFR_TO_BOOLEAN_OP:
      status = Pop(&a);
      if (EFI_ERROR(status)) return status;
      if (a.Type <= (UINT8)IfrValueType::Date) {
        Push(IfrValue::Boolean(a.AsUint64() != 0));
      } else if (a.Kind() == IfrValueType::String) {
        if (!TextOf(a.AsStringId(), &s)) return EFI_INVALID_PARAMETER;
        // The comparison is exact and case-sensitive. Other text is not an error: it pushes a
        // NoValue, and the operators that follow decide what becomes of it.
        if (s == u"true") Push(IfrValue::Boolean(true));
        else if (s == u"false") Push(IfrValue::Boolean(false));
        else Push(IfrValue::Typed(IfrValueType::NoValue));
      } else {
        return EFI_INVALID_PARAMETER;
      }
      return EFI_SUCCESS;
    case EFI_IFR_LENGTH_OP:
      status = PopString(&s, EFI_INVALID_PARAMETER);
      // A string id without text is reported as a bad operand here, unlike in the case
      // conversions, which pass EFI_NOT_FOUND on.
      if (EFI_ERROR(status)) return status == EFI_NOT_FOUND ? EFI_INVALID_PARAMETER : status;
      Push(IfrValue::Uint64(s.size()));
      return EFI_SUCCESS;
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// String operators: MATCH, MID, FIND, TOKEN, STRING_REF1/2, SPAN, CATENATE.
EFI_STATUS Evaluation::Strings(const UINT8 *Op) {
  const UINT8 op = IfrOpCode(Op);
  EFI_STATUS status = EFI_SUCCESS;
  Text s, t;
  switch (op) {
    case EFI_IFR_MATCH_OP:
      status = PopString(&s, EFI_UNSUPPORTED);
      if (!EFI_ERROR(status)) status = PopString(&t, EFI_UNSUPPORTED);
      if (EFI_ERROR(status)) return status;
      // The text is on top of the stack and the pattern beneath it, so s is the text and t the
      // pattern.
      Push(IfrValue::Boolean(MetaMatch(s, t)));
      return EFI_SUCCESS;
    case EFI_IFR_MID_OP: {
      UINT64 length, position;
      status = PopIndex(&length);
      if (!EFI_ERROR(status)) status = PopIndex(&position);
      if (!EFI_ERROR(status)) status = PopString(&s, EFI_INVALID_PARAMETER);
      if (EFI_ERROR(status)) return status;
      // Operands are pushed as text, position, length. "ABCDEF", 2, 3 gives "CDE"; a length past
      // the end is clipped, and a position at or past the end gives an empty string instead of an
      // error.
      if (length == 0 || s.empty() || position >= s.size()) return PushText(Text());
      return PushText(s.substr((size_t)position, (size_t)std::min<UINT64>(length, s.size() - position)));
    }
    case EFI_IFR_FIND_OP: {
      UINT8 format;
      if (!IfrField(Op, 2, &format)) return EFI_INVALID_PARAMETER;
      if (format > EFI_IFR_FF_CASE_INSENSITIVE) return EFI_UNSUPPORTED;
      UINT64 start;
      status = PopIndex(&start);
      if (!EFI_ERROR(status)) status = PopString(&t, EFI_INVALID_PARAMETER);  // the text to find
      if (!EFI_ERROR(status)) status = PopString(&s, EFI_INVALID_PARAMETER);  // the text searched
      if (EFI_ERROR(status)) return status;
      // Both texts are folded in their local copies, for ASCII letters only; folding does not
      // change their lengths, so the position found holds for the original text.
      if (format == EFI_IFR_FF_CASE_INSENSITIVE) {
        for (CHAR16 &ch : s) ch = UpperAscii(ch);
        for (CHAR16 &ch : t) ch = UpperAscii(ch);
      }
      // All ones means not found. Searching "ABCABC" for "BC" from position 2 gives 4: positions
      // count from the start of the text, not from the start of the search.
      UINT64 at = ~(UINT64)0;
      if (!s.empty() && start < s.size()) {
        const size_t found = s.find(t, (size_t)start);
        if (found != Text::npos) at = found;
      }
      Push(IfrValue::Uint64(at));
      return EFI_SUCCESS;
    }
    case EFI_IFR_TOKEN_OP: {
      UINT64 index;
      status = PopIndex(&index);
      if (!EFI_ERROR(status)) status = PopString(&t, EFI_INVALID_PARAMETER);  // delimiter
      if (!EFI_ERROR(status)) status = PopString(&s, EFI_INVALID_PARAMETER);
      if (EFI_ERROR(status)) return status;
      // Skips index delimiters, then takes the text up to the next one. For "a;b;c", ";" and index
      // 1, the delimiter at 1 sets from to 2, the next is at 3, and the token is "b". The last
      // token runs to the end of the text.
      size_t from = 0;
      for (UINT64 i = 0; i < index; ++i) {
        // An empty delimiter splits nothing: index 0 yields the whole text, a higher index an
        // empty one. Without this test the search would hit at once, again and again, without
        // moving.
        const size_t hit = t.empty() ? Text::npos : s.find(t, from);
        if (hit == Text::npos) return PushText(Text());
        from = hit + t.size();
      }
      const size_t cut = t.empty() ? Text::npos : s.find(t, from);
      return PushText(s.substr(from, cut == Text::npos ? Text::npos : cut - from));
    }
    case EFI_IFR_STRING_REF1_OP: {
      UINT16 id;
      if (!IfrField(Op, 2, &id)) return EFI_INVALID_PARAMETER;
      // The id is pushed unchecked; a missing text shows up only in an operator that reads it.
      Push(IfrValue::String(id));
      return EFI_SUCCESS;
    }
    case EFI_IFR_STRING_REF2_OP: {
      UINT64 id;
      status = PopIndex(&id);
      if (EFI_ERROR(status) || id > 0xFFFF) return EFI_NOT_FOUND;
      if (TextOf((EFI_STRING_ID)id, &s)) {
        Push(IfrValue::String((EFI_STRING_ID)id));
        return EFI_SUCCESS;
      }
      // An id in range that names no string yields a new empty string, so this operator does not
      // fail on it.
      return PushText(Text());
    }
    case EFI_IFR_SPAN_OP: {
      UINT8 flags;
      if (!IfrField(Op, 2, &flags) || flags > EFI_IFR_FLAGS_FIRST_NON_MATCHING) return EFI_INVALID_PARAMETER;
      UINT64 index;
      status = PopIndex(&index);
      if (!EFI_ERROR(status)) status = PopString(&t, EFI_INVALID_PARAMETER);  // ranges
      if (!EFI_ERROR(status)) status = PopString(&s, EFI_INVALID_PARAMETER);
      if (EFI_ERROR(status)) return status;
      if (index >= s.size()) return EFI_UNSUPPORTED;
      // Stands for no character found: the result is then the length of the text.
      UINT64 at = s.size();
      for (size_t i = (size_t)index; i < s.size(); ++i) {
        bool inside = false;
        // The ranges are pairs of lowest and highest character, both included; an odd last
        // character is ignored. "09AF" covers 0-9 and A-F.
        for (size_t r = 0; r + 1 < t.size(); r += 2) inside |= s[i] >= t[r] && s[i] <= t[r + 1];
        // One test serves both modes: first matching wants inside to be true, first non-matching
        // wants it false. For "abc123", ranges "09" and index 0 the results are 3 and 0.
        if (inside == (flags == EFI_IFR_FLAGS_FIRST_MATCHING)) {
          at = i;
          break;
        }
      }
      Push(IfrValue::Uint64(at));
      return EFI_SUCCESS;
    }
    case EFI_IFR_CATENATE_OP:
      status = PopString(&s, EFI_UNSUPPORTED);
      if (!EFI_ERROR(status)) status = PopString(&t, EFI_UNSUPPORTED);
      if (EFI_ERROR(status)) return status;
      // The operand pushed first comes first in the result: "AB", then "CD" gives "ABCD".
      return PushText(t + s);
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// DUP.
EFI_STATUS Evaluation::Stack(const UINT8 *Op) {
  const UINT8 op = IfrOpCode(Op);
  EFI_STATUS status = EFI_SUCCESS;
  IfrValue a;
  switch (op) {
    case EFI_IFR_DUP_OP:
      // Popping before pushing twice makes an empty stack an error.
      status = Pop(&a);
      if (EFI_ERROR(status)) return status;
      Push(a);
      Push(a);
      return EFI_SUCCESS;
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// The family of operators an opcode belongs to; nullptr for one that ends the expression.
Evaluation::Family Evaluation::FamilyOf(UINT8 Op) {
  // A new operator needs a row here and a case in its family: a row without the case fails with
  // EFI_IFR_INVALID_PARAMETER's plain counterpart EFI_INVALID_PARAMETER, and a case without the
  // row is never reached, because the opcode then ends the expression.
  static constexpr OpcodeRow<Family> kRows[] = {
      {EFI_IFR_EQ_ID_VAL_OP, &Evaluation::QuestionTests},
      {EFI_IFR_EQ_ID_ID_OP, &Evaluation::QuestionTests},
      {EFI_IFR_EQ_ID_VAL_LIST_OP, &Evaluation::QuestionTests},
      {EFI_IFR_QUESTION_REF1_OP, &Evaluation::QuestionTests},
      {EFI_IFR_QUESTION_REF2_OP, &Evaluation::QuestionTests},
      {EFI_IFR_QUESTION_REF3_OP, &Evaluation::QuestionTests},
      {EFI_IFR_RULE_REF_OP, &Evaluation::QuestionTests},
      {EFI_IFR_THIS_OP, &Evaluation::QuestionTests},
      {EFI_IFR_AND_OP, &Evaluation::Logic},
      {EFI_IFR_OR_OP, &Evaluation::Logic},
      {EFI_IFR_NOT_OP, &Evaluation::Logic},
      {EFI_IFR_CONDITIONAL_OP, &Evaluation::Logic},
      {EFI_IFR_EQUAL_OP, &Evaluation::Numbers},
      {EFI_IFR_NOT_EQUAL_OP, &Evaluation::Numbers},
      {EFI_IFR_GREATER_THAN_OP, &Evaluation::Numbers},
      {EFI_IFR_GREATER_EQUAL_OP, &Evaluation::Numbers},
      {EFI_IFR_LESS_THAN_OP, &Evaluation::Numbers},
      {EFI_IFR_LESS_EQUAL_OP, &Evaluation::Numbers},
      {EFI_IFR_BITWISE_AND_OP, &Evaluation::Numbers},
      {EFI_IFR_BITWISE_OR_OP, &Evaluation::Numbers},
      {EFI_IFR_SHIFT_LEFT_OP, &Evaluation::Numbers},
      {EFI_IFR_SHIFT_RIGHT_OP, &Evaluation::Numbers},
      {EFI_IFR_ADD_OP, &Evaluation::Numbers},
      {EFI_IFR_SUBTRACT_OP, &Evaluation::Numbers},
      {EFI_IFR_MULTIPLY_OP, &Evaluation::Numbers},
      {EFI_IFR_DIVIDE_OP, &Evaluation::Numbers},
      {EFI_IFR_MODULO_OP, &Evaluation::Numbers},
      {EFI_IFR_BITWISE_NOT_OP, &Evaluation::Numbers},
      {EFI_IFR_UINT8_OP, &Evaluation::Constants},
      {EFI_IFR_UINT16_OP, &Evaluation::Constants},
      {EFI_IFR_UINT32_OP, &Evaluation::Constants},
      {EFI_IFR_UINT64_OP, &Evaluation::Constants},
      {EFI_IFR_TRUE_OP, &Evaluation::Constants},
      {EFI_IFR_FALSE_OP, &Evaluation::Constants},
      {EFI_IFR_ZERO_OP, &Evaluation::Constants},
      {EFI_IFR_ONE_OP, &Evaluation::Constants},
      {EFI_IFR_ONES_OP, &Evaluation::Constants},
      {EFI_IFR_UNDEFINED_OP, &Evaluation::Constants},
      {EFI_IFR_VERSION_OP, &Evaluation::Constants},
      {EFI_IFR_TO_UINT_OP, &Evaluation::Conversions},
      {EFI_IFR_TO_STRING_OP, &Evaluation::Conversions},
      {EFI_IFR_TO_BOOLEAN_OP, &Evaluation::Conversions},
      {EFI_IFR_TO_LOWER_OP, &Evaluation::Conversions},
      {EFI_IFR_TO_UPPER_OP, &Evaluation::Conversions},
      {EFI_IFR_LENGTH_OP, &Evaluation::Conversions},
      {EFI_IFR_MATCH_OP, &Evaluation::Strings},
      {EFI_IFR_MID_OP, &Evaluation::Strings},
      {EFI_IFR_FIND_OP, &Evaluation::Strings},
      {EFI_IFR_TOKEN_OP, &Evaluation::Strings},
      {EFI_IFR_STRING_REF1_OP, &Evaluation::Strings},
      {EFI_IFR_STRING_REF2_OP, &Evaluation::Strings},
      {EFI_IFR_SPAN_OP, &Evaluation::Strings},
      {EFI_IFR_CATENATE_OP, &Evaluation::Strings},
      {EFI_IFR_DUP_OP, &Evaluation::Stack},
  };
  return FindOpcodeRow(kRows, Op);
}

EFI_STATUS Evaluation::Dispatch(const UINT8 *Op, bool *Handled) {
  // An opcode without a family reports success with *Handled false, which lets Run tell the end of
  // an expression from an operator that failed.
  const Family run = FamilyOf(IfrOpCode(Op));
  *Handled = run != nullptr;
  return run != nullptr ? (this->*run)(Op) : EFI_SUCCESS;
}

// Evaluates the expression inside the opcode at Condition. *Consumed counts bytes from Condition
// to where the run stopped, on errors too, so it can show the opcode that failed. *Result is
// filled only when exactly one value is left.
EFI_STATUS Evaluation::Run(const UINT8 *Condition, IfrValue *Result, UINTN *Consumed) {
  *Consumed = 0;
  *Result = IfrValue{};
  const UINT8 *end = FindOpcodeLimit(Condition);
  // A chain with no usable opcode, or one that opens no expression, is not an error: it succeeds
  // with an empty result and 0 bytes consumed, and callers must expect that.
  if (!IfrOpcodeFits(Condition, end)) return EFI_SUCCESS;
  const UINT8 op = IfrOpCode(Condition);
  if (!IsConditionOpcode(op) && op != EFI_IFR_VALUE_OP && op != EFI_IFR_RULE_OP) return EFI_SUCCESS;
  scopes_.push_back(op);
  const UINT8 *pos = IfrNext(Condition);
  while (!scopes_.empty()) {
    if (!IfrOpcodeFits(pos, end)) {
      *Consumed = (UINTN)(pos - Condition);
      return EFI_INVALID_PARAMETER;
    }
    bool handled = false;
    const EFI_STATUS status = Dispatch(pos, &handled);
    if (EFI_ERROR(status)) {
      *Consumed = (UINTN)(pos - Condition);
      return status;
    }
    if (!handled) {
      scopes_.pop_back();
      // An END belongs to the expression and is stepped over; another opcode is what the condition
      // guards and is left alone. A 2-byte condition, a 2-byte TRUE and a question consume 4
      // bytes; with an END in place of the question it is 6.
      if (IfrOpCode(pos) != EFI_IFR_END_OP) break;
    }
    pos = IfrNext(pos);
  }
  *Consumed = (UINTN)(pos - Condition);
  // Two values left over mean an operator was missing, none that nothing was computed; both are
  // refused.
  if (stack_.size() != 1) return EFI_INVALID_PARAMETER;
  *Result = stack_.back();
  return EFI_SUCCESS;
}

// MAP: the value popped is looked up among the (match, result) constant pairs of its scope,
// which it consumes (*Next: the position after the scope).
EFI_STATUS Evaluation::StorageMap(const UINT8 *Op, const UINT8 *End, const UINT8 **Next) {
  IfrValue a;
  EFI_STATUS status = Pop(&a);
  if (EFI_ERROR(status)) return status;
  std::vector<IfrValue> constants;
  const UINT8 *after = IfrWalkScope(Op, End, [&](const UINT8 *p, UINTN) {
    const UINT8 o = IfrOpCode(p);
    // Size 0 marks an opcode that is not an integer constant; it is passed over and adds nothing
    // to the pairs.
    const UINTN size = o >= EFI_IFR_UINT8_OP && o <= EFI_IFR_UINT64_OP ? (UINTN)1 << (o - EFI_IFR_UINT8_OP) : 0;
    if (size == 0 || IfrOpLength(p) < 2 + size) return false;
    IfrValue k = IfrValue::Typed((IfrValueType)(o - EFI_IFR_UINT8_OP));
    std::memcpy(k.Value, p + 2, size);
    constants.push_back(k);
    return false;
  });
  if (after == nullptr) return EFI_INVALID_PARAMETER;
  IfrValue found = IfrValue::Typed(IfrValueType::Undefined);
  // Constants at even places are matched, those after them are results. With 1, 10, 2, 20 and a
  // popped 2 the result is 20. The first match wins, an odd last constant is ignored, and no match
  // gives Undefined.
  for (UINTN i = 0; i + 1 < constants.size(); i += 2) {
    if (constants[i].AsUint64() == a.AsUint64()) {
      found = constants[i + 1];
      break;
    }
  }
  Push(found);
  *Next = after;
  return EFI_SUCCESS;
}

// GET and SET of a varstore's bytes; an unreadable value is undefined, an undefined one not set.
EFI_STATUS Evaluation::StorageAccess(const UINT8 *Op, const UINT8 *, const UINT8 **) {
  UINT16 varStore, offset;
  UINT8 type;
  if (!IfrField(Op, 2, &varStore) || !IfrField(Op, 4, &offset) || !IfrField(Op, 6, &type)) {
    return EFI_INVALID_PARAMETER;
  }
  UINT32 index = 0;
  // A value holds at most 8 bytes, so wider types are cut to that. A type without a size gives
  // width 0, for which SET writes nothing and GET gives Undefined.
  const UINTN width = std::min<UINTN>(IfrTypeValueSize(type), 8);
  IfrValue a;
  if (IfrOpCode(Op) == EFI_IFR_SET_OP) {
    const EFI_STATUS status = Pop(&a);
    if (EFI_ERROR(status)) return status;
    if (a.Kind() != IfrValueType::Undefined && width > 0 && gForms.Services &&
        !EFI_ERROR(FindVariableByVarStore(varStore, control_, &index))) {
      gForms.Services->WriteCachedValue(index, offset, (UINT32)width, a.Value);
    }
    // SET leaves its value on the stack whether or not it was written, so it can serve as the
    // result of the expression or as an operand of the next opcode.
    Push(a);
    return EFI_SUCCESS;
  }
  // Types beyond Date, such as strings, are treated as plain 64-bit numbers.
  a = IfrValue::Typed(type <= (UINT8)IfrValueType::Date ? (IfrValueType)type : IfrValueType::Uint64);
  if (width == 0 || gForms.Services == nullptr || EFI_ERROR(FindVariableByVarStore(varStore, control_, &index)) ||
      EFI_ERROR(gForms.Services->ReadCachedValue(index, offset, (UINT32)width, a.Value))) {
    a = IfrValue::Typed(IfrValueType::Undefined);
  }
  Push(a);
  return EFI_SUCCESS;
}

// Comparisons and arithmetic with the storage rules (a failed comparison pushes nothing).
EFI_STATUS Evaluation::StorageNumbers(const UINT8 *Op, const UINT8 *, const UINT8 **) {
  const UINT8 op = IfrOpCode(Op);
  const bool compare = op == EFI_IFR_EQUAL_OP || op == EFI_IFR_NOT_EQUAL_OP || op == EFI_IFR_GREATER_THAN_OP ||
                       op == EFI_IFR_GREATER_EQUAL_OP || op == EFI_IFR_LESS_THAN_OP || op == EFI_IFR_LESS_EQUAL_OP;
  return compare ? Compare(op, true) : Arithmetic(op, true);
}

// The constants, as in conditions, and CONDITIONAL, which takes any condition value.
EFI_STATUS Evaluation::StorageValues(const UINT8 *Op, const UINT8 *, const UINT8 **) {
  if (IfrOpCode(Op) != EFI_IFR_CONDITIONAL_OP) return Constants(Op);
  IfrValue a, b, c;
  EFI_STATUS status = Pop(&a);
  if (!EFI_ERROR(status)) status = Pop(&b);
  if (!EFI_ERROR(status)) status = Pop(&c);
  if (EFI_ERROR(status)) return status;
  Push(c.AsBoolean() ? b : a);
  return EFI_SUCCESS;
}

// THIS: the question's own value; a question without one pushes nothing.
EFI_STATUS Evaluation::StorageThis(const UINT8 *, const UINT8 *, const UINT8 **) {
  IfrValue a;
  // Passing control_ as the asking control lets a check read the question before it, as THIS does
  // in conditions.
  if (!EFI_ERROR(ReadQuestionValue(control_ ? control_->QuestionId : 0, control_ ? control_->PageIndex : 0, &a,
                                   control_))) {
    Push(a);
  }
  return EFI_SUCCESS;
}

// The opcodes that do something in a storage expression. Unlike in FamilyOf, a missing row does
// not end the run; RunStorage just follows the opcode's scope.
Evaluation::StorageStep Evaluation::StorageStepOf(UINT8 Op) {
  static constexpr OpcodeRow<StorageStep> kRows[] = {
      {EFI_IFR_MAP_OP, &Evaluation::StorageMap},
      {EFI_IFR_GET_OP, &Evaluation::StorageAccess},
      {EFI_IFR_SET_OP, &Evaluation::StorageAccess},
      {EFI_IFR_EQUAL_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_NOT_EQUAL_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_GREATER_THAN_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_GREATER_EQUAL_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_LESS_THAN_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_LESS_EQUAL_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_BITWISE_AND_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_BITWISE_OR_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_SHIFT_LEFT_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_SHIFT_RIGHT_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_ADD_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_SUBTRACT_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_MULTIPLY_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_DIVIDE_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_MODULO_OP, &Evaluation::StorageNumbers},
      {EFI_IFR_UINT8_OP, &Evaluation::StorageValues},
      {EFI_IFR_UINT16_OP, &Evaluation::StorageValues},
      {EFI_IFR_UINT32_OP, &Evaluation::StorageValues},
      {EFI_IFR_UINT64_OP, &Evaluation::StorageValues},
      {EFI_IFR_CONDITIONAL_OP, &Evaluation::StorageValues},
      {EFI_IFR_THIS_OP, &Evaluation::StorageThis},
  };
  return FindOpcodeRow(kRows, Op);
}

// Runs from First until its scope closes. Unlike Run it does not demand a single final value: the
// top of the stack is the result, and an empty stack leaves Undefined.
EFI_STATUS Evaluation::RunStorage(const UINT8 *First, IfrValue *Result) {
  *Result = IfrValue::Typed(IfrValueType::Undefined);
  const UINT8 *end = FindOpcodeLimit(First);
  // Counts open scopes. A first opcode without a scope leaves it at 0 and the loop ends after that
  // one opcode; a scoped READ raises it to 1 and the matching END brings it back to 0.
  UINTN depth = 0;
  const UINT8 *pos = First;
  do {
    if (!IfrOpcodeFits(pos, end)) return EFI_INVALID_PARAMETER;
    const UINT8 op = IfrOpCode(pos);
    // UNDEFINED ends the expression with no value; other opcodes (READ, WRITE, END...) only
    // open or close scopes here.
    if (op == EFI_IFR_UNDEFINED_OP) return EFI_SUCCESS;
    if (const StorageStep step = StorageStepOf(op)) {
      const UINT8 *next = nullptr;
      const EFI_STATUS status = (this->*step)(pos, end, &next);
      if (EFI_ERROR(status)) return status;
      if (next != nullptr) {
        pos = next;  // the step consumed the opcode's scope
        // Goes to the loop's test, not past it. The consumed scope was never counted in depth, so
        // a MAP that is itself the first opcode ends the run here.
        continue;
      }
    }
    if (op == EFI_IFR_END_OP) {
      if (depth > 0) --depth;
    } else if (IfrOpScope(pos)) {
      ++depth;
    }
    pos = IfrNext(pos);
  } while (depth > 0);
  if (!stack_.empty()) *Result = stack_.back();
  return EFI_SUCCESS;
}

}  // namespace

// Orders two values by sign: negative, zero or positive for A below, equal to or above B. Errors
// also return 0, so *Status must be checked before a 0 is read as equal. A string compares only
// with a string.
INTN CompareIfrValues(const IfrValue &A, const IfrValue &B, UINT64 PackageList, bool HasPackageList,
                      EFI_STATUS *Status) {
  *Status = EFI_SUCCESS;
  if (A.Type >= (UINT8)IfrValueType::NoValue || B.Type >= (UINT8)IfrValueType::NoValue) {
    *Status = EFI_INVALID_PARAMETER;
    return 0;
  }
  const bool aString = A.Kind() == IfrValueType::String, bString = B.Kind() == IfrValueType::String;
  if (aString != bString) {
    *Status = EFI_INVALID_PARAMETER;
    return 0;
  }
  if (aString) {
    if (A.AsStringId() == 0 || B.AsStringId() == 0) {
      *Status = EFI_INVALID_PARAMETER;
      return 0;
    }
    // Equal ids are equal strings without reading any text, so this works even without a package
    // list.
    if (A.AsStringId() == B.AsStringId()) return 0;
    Text a, b;
    if (!HasPackageList || gForms.Services == nullptr || !gForms.Services->GetString(PackageList, A.AsStringId(), &a) ||
        !gForms.Services->GetString(PackageList, B.AsStringId(), &b)) {
      *Status = EFI_INVALID_PARAMETER;
      return 0;
    }
    a.push_back(0);
    b.push_back(0);
    // The added terminators end the loop: at the latest, the shorter text's 0 differs from the
    // other's character. "AB" against "ABC" gives 0 - 67 = -67, so callers may use only the sign,
    // not expect -1 or 1.
    for (size_t i = 0;; ++i) {
      if (a[i] != b[i] || a[i] == 0) return (INTN)a[i] - (INTN)b[i];
    }
  }
  // The unsigned difference read as signed gives the order: 3 against 5 is 0xFFFFFFFFFFFFFFFE,
  // that is -2, and returns -1.
  const INT64 difference = (INT64)(A.AsUint64() - B.AsUint64());
  return difference > 0 ? 1 : (difference < 0 ? -1 : 0);
}

// Reads from the cache through the form services, so the value includes changes not yet saved.
// Asking matters only when it is a check that asks for its own id; it may be null. *Value is
// written only on success.
EFI_STATUS ReadQuestionValue(EFI_QUESTION_ID QuestionId, UINTN PageIndex, IfrValue *Value,
                             const SetupControl *Asking) {
  if (Value == nullptr) return EFI_INVALID_PARAMETER;
  const SetupControl *control = nullptr;
  if (IsCheck(Asking) && QuestionId == Asking->QuestionId) {
    // A check stands for the question just before it on the page.
    control = QuestionBeforeCheck(Asking);
    if (control == nullptr) return EFI_NOT_FOUND;
    // Text does not fit an 8-byte value, so the characters are read whole and registered as a new
    // string whose id is the value. The other types go on to the common path below.
    if (control->ControlType == (UINT16)ControlType::String) {
      const UINTN width = control->ValueWidth;
      // The two extra zero bytes are a terminator for text that fills the whole width.
      std::vector<UINT8> bytes(width + 2, 0);
      if (gForms.Services == nullptr) return EFI_NOT_FOUND;
      EFI_STATUS status = gForms.Services->ReadCachedValue(
          control->VariableIndex, GetQuestionOffset(QuestionOpcodeOf(control), control->HiiHandle), (UINT32)width,
          bytes.data());
      if (EFI_ERROR(status)) return status;
      Text text;
      for (UINTN i = 0; i + 1 < bytes.size(); i += 2) {
        // Characters are stored low byte first: 0x41, 0x00 gives 0x0041.
        const CHAR16 ch = (CHAR16)(bytes[i] | bytes[i + 1] << 8);
        if (ch == 0) break;
        text.push_back(ch);
      }
      // An empty string has its own status, which tells it apart from a failed read.
      if (text.empty()) return EFI_NOT_STARTED;
      const EFI_STRING_ID id = gForms.Services->NewString(control->HiiHandle, text);
      if (id == 0) return EFI_OUT_OF_RESOURCES;
      *Value = IfrValue::String(id);
      return EFI_SUCCESS;
    }
    QuestionId = control->QuestionId;
  }
  control = FindQuestionControl(QuestionId, PageIndex);
  if (control == nullptr || gForms.Services == nullptr) return EFI_NOT_FOUND;
  // Never more than 8, which keeps the read inside bytes.
  const UINTN width = ControlWidth(control);
  UINT8 bytes[8] = {};
  const EFI_STATUS status = gForms.Services->ReadCachedValue(
      control->VariableIndex, GetQuestionOffset(QuestionOpcodeOf(control), control->HiiHandle), (UINT32)width, bytes);
  if (EFI_ERROR(status)) return status;
  *Value = ValueOfWidth(bytes, width);
  return EFI_SUCCESS;
}

// Writes as many of the value's leading bytes as the control is wide, up to 8; the value's type is
// not looked at, so a number too large for the control loses its high bytes.
EFI_STATUS WriteQuestionValue(EFI_QUESTION_ID QuestionId, UINTN PageIndex, const IfrValue &Value) {
  const SetupControl *control = FindQuestionControl(QuestionId, PageIndex);
  if (control == nullptr || gForms.Services == nullptr) return EFI_NOT_FOUND;
  return gForms.Services->WriteCachedValue(control->VariableIndex,
                                           GetQuestionOffset(QuestionOpcodeOf(control), control->HiiHandle),
                                           (UINT32)ControlWidth(control), Value.Value);
}

// Returns the first page of the form set. A page without a form set record is passed over, and
// *PageIndex is untouched when nothing matches.
EFI_STATUS FindPageByFormSetGuid(const EFI_GUID &Guid, UINTN *PageIndex) {
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    const FormSetRecord *set = page ? FormSetAt(gForms.Tables, page->FormSetIndex) : nullptr;
    if (set && set->FormSetGuid == Guid) {
      *PageIndex = i;
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

// Starts at rule depth 0 with an empty stack. The control supplies the opcodes through its
// condition chain as well as the page and package list for question and string lookups.
EFI_STATUS EvaluateExpression(const SetupControl *Control, IfrValue *Result, UINTN *Consumed) {
  if (Control == nullptr || Result == nullptr || Consumed == nullptr) return EFI_INVALID_PARAMETER;
  return Evaluation(Control, 0).Run(ConditionChainOf(Control), Result, Consumed);
}

// Control may be null here, unlike above, because the opcodes come from First.
EFI_STATUS EvaluateStorageExpression(const UINT8 *First, const SetupControl *Control, IfrValue *Result) {
  if (First == nullptr || Result == nullptr) return EFI_INVALID_PARAMETER;
  return Evaluation(Control, 0).RunStorage(First, Result);
}

}  // namespace vexo
