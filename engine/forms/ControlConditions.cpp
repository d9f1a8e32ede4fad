#include "engine/forms/ControlConditions.h"

#include <uefi/StatusCode.h>

#include <vector>

#include "engine/core/SystemServices.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrExpression.h"
#include "engine/forms/IfrWalk.h"

namespace vexo {
namespace {

ControlState AccessResult(UINT32 Access, ControlState Conditions) {
  if (Access == 0) return Conditions;
  if (gForms.Access == AccessLevel::Limited) {
    if (Access == 2) return ControlState::GrayedOut;
    if (Access == 3) return ControlState::Hidden;
  }
  return ControlState::Normal;
}

// READ, WRITE and DEFAULT-VALUE expressions of a form-map question, run before its conditions.
VOID RunStorageExpressions(const SetupControl *Control) {
  const UINT8 *question = QuestionOpcodeOf(Control);
  const UINT8 *end = FindOpcodeLimit(question);
  if (!IfrOpcodeFits(question, end) || !IfrOpScope(question)) return;
  IfrWalkScope(question, end, [&](const UINT8 *p, UINTN) {
    const UINT8 op = IfrOpCode(p);
    IfrValue value;
    if (op == EFI_IFR_READ_OP) {
      if (!EFI_ERROR(EvaluateStorageExpression(p, Control, &value)) && value.Kind() != IfrValueType::Undefined) {
        WriteQuestionValue(Control->QuestionId, Control->PageIndex, value);
      }
    } else if (op == EFI_IFR_WRITE_OP) {
      EvaluateStorageExpression(p, Control, &value);
    } else if (op == EFI_IFR_DEFAULT_OP && IfrOpcodeFits(IfrNext(p), end) && IfrOpCode(IfrNext(p)) == EFI_IFR_VALUE_OP) {
      EvaluateStorageExpression(IfrNext(p), Control, &value);
    }
    return false;
  });
}

// The state a condition imposes when its expression holds.
ControlState ImposedState(UINT8 Op) {
  switch (Op) {
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_DISABLE_IF_OP: return ControlState::Hidden;
    case EFI_IFR_GRAY_OUT_IF_OP: return ControlState::GrayedOut;
    case EFI_IFR_INCONSISTENT_IF_OP: return ControlState::Inconsistent;
    case EFI_IFR_NO_SUBMIT_IF_OP: return ControlState::NoSubmit;
    default: return ControlState::Normal;
  }
}

// Evaluates the condition at Cond for the control; Holds is false on an error, and Next is the
// position after its expression (after GetConditionLength on an error).
VOID EvaluateCondition(const SetupControl &Head, const UINT8 *Cond, const UINT8 *End, bool *Holds,
                       const UINT8 **Next) {
  SetupControl copy = Head;
  copy.ConditionChain = (UINT64)(UINTN)Cond;
  IfrValue value;
  UINTN consumed = 0;
  const EFI_STATUS status = EvaluateExpression(&copy, &value, &consumed);
  if (EFI_ERROR(status) || consumed == 0) {
    // The condition's value is undefined (a question it reads has no value): it does not hold,
    // and the log says so instead of dropping it without a word.
    DebugPrint(DEBUG_WARN, u"Condition of question %d on page %d undefined: %r\n", (UINTN)Head.QuestionId,
               (UINTN)Head.PageIndex, EFI_ERROR(status) ? status : EFI_INVALID_PARAMETER);
    *Holds = false;
    const UINTN length = GetConditionLength(Cond, End);
    *Next = Cond + (length ? length : IfrOpLength(Cond));
    return;
  }
  *Holds = value.Kind() == IfrValueType::Boolean && value.AsBoolean();
  // The expression stops at the first statement of the scope; an END it took closes the
  // condition's scope and is left for the walk to see.
  const UINT8 *after = Cond + consumed;
  const UINT8 *last = nullptr;
  for (const UINT8 *p = Cond; p < after && IfrOpcodeFits(p, End); p = IfrNext(p)) last = p;
  if (last != nullptr && last != Cond && IfrOpCode(last) == EFI_IFR_END_OP) after = last;
  *Next = after;
}

}  // namespace

UINTN GetConditionLength(const UINT8 *Condition, const UINT8 *End) {
  if (!IfrOpcodeFits(Condition, End) || !IsConditionOpcode(IfrOpCode(Condition))) return 0;
  const UINT8 *p = IfrNext(Condition);
  if (!IfrOpcodeFits(p, End)) return IfrOpLength(Condition);
  const UINT8 *after = IfrSkipScope(p, End);
  return after ? (UINTN)(after - Condition) : IfrOpLength(Condition);
}

ControlState EvaluateControlState(const SetupControl *Control) {
  if (Control == nullptr) return ControlState::Normal;
  const UINT32 access = ControlAccessField(Control->ControlFlags);
  if (Control->ControlFlags & kControlStorageExpressions) RunStorageExpressions(Control);
  const UINT8 *chain = ConditionChainOf(Control);
  const UINT8 *end = FindOpcodeLimit(chain);
  if (!IfrOpcodeFits(chain, end)) return AccessResult(access, ControlState::Normal);

  const SetupControl head = *Control;
  bool holds = false;
  const UINT8 *next = nullptr;
  EvaluateCondition(head, chain, end, &holds, &next);
  const UINT8 first = IfrOpCode(chain);
  if (holds && first != EFI_IFR_GRAY_OUT_IF_OP && IsConditionOpcode(first)) {
    return AccessResult(access, ImposedState(first));
  }

  struct Entry {
    ControlState State;
    UINT8 Op;
  };
  std::vector<Entry> open;
  const UINT8 *question = QuestionOpcodeOf(Control);
  const UINT8 *pos = chain;
  while (IfrOpcodeFits(pos, end)) {
    const UINT8 op = IfrOpCode(pos);
    if (IsConditionOpcode(op)) {
      EvaluateCondition(head, pos, end, &holds, &next);
      open.push_back({holds ? ImposedState(op) : ControlState::Normal, op});
      if (op == EFI_IFR_INCONSISTENT_IF_OP || op == EFI_IFR_NO_SUBMIT_IF_OP) break;
      pos = next;
      continue;
    }
    if (op == EFI_IFR_END_OP) {
      if (open.empty()) break;
      open.pop_back();
      pos = IfrNext(pos);
      continue;
    }
    if (pos == question) break;
    if (op == EFI_IFR_FORM_OP || op == EFI_IFR_FORM_MAP_OP) {
      if (IfrOpScope(pos)) open.push_back({ControlState::Normal, op});
      pos = IfrNext(pos);
      continue;
    }
    pos = IfrSkipScope(pos, end);
    if (pos == nullptr) break;
  }

  // Innermost to outermost: hidden wins, grayed out yields to an outer state, checks take the
  // state of what encloses them.
  ControlState state = ControlState::Normal;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (state == ControlState::Normal) state = it->State;
    else if (state == ControlState::GrayedOut) state = it->State != ControlState::Normal ? it->State : state;
    else if (state == ControlState::Inconsistent || state == ControlState::NoSubmit) state = it->State;
  }
  return AccessResult(access, state);
}

bool CheckAllNoSubmit() {
  if (gForms.Services == nullptr) return false;
  return AnyControlOfType(gForms.Tables, (UINT16)ControlType::NoSubmitIf, [](const SetupControl *c) {
    if (EvaluateControlState(c) != ControlState::NoSubmit) return false;
    const UINT8 *check = ConditionChainOf(c);
    const UINT8 *end = FindOpcodeLimit(check);
    // The check's own opcode carries the error string; it is the last condition of the chain.
    EFI_STRING_ID error = 0xFFFF;
    for (const UINT8 *p = check; IfrOpcodeFits(p, end); p = IfrNext(p)) {
      if (IfrOpCode(p) == EFI_IFR_NO_SUBMIT_IF_OP) {
        error = IfrFieldOr<UINT16>(p, 2, 0xFFFF);
        break;
      }
    }
    return gForms.Services->ShowNoSubmitBox(c->HiiHandle, error) != 0;
  });
}

}  // namespace vexo
