// The IFR expression evaluators: EvaluateExpression for the conditions of controls and rules,
// EvaluateStorageExpression for the READ, WRITE and VALUE expressions of form-map questions.
// Each evaluation has its own stacks, so a nested rule never disturbs the one that called it.
#pragma once

#include "engine/forms/FormsState.h"
#include "engine/forms/IfrValue.h"

namespace vexo {

// Evaluates the expression after the condition (or VALUE, or RULE) opcode that Control's
// condition chain designates. Consumed receives the bytes walked, a final END included.
EFI_STATUS EvaluateExpression(const SetupControl *Control, IfrValue *Result, UINTN *Consumed);

// Walks from First until its scope closes; GET and SET reach the working copy. A result
// without a value is of type Undefined.
EFI_STATUS EvaluateStorageExpression(const UINT8 *First, const SetupControl *Control, IfrValue *Result);

// 1, 0 or -1 (for two strings: the difference of their first differing characters);
// EFI_INVALID_PARAMETER in Status for operands that cannot be compared.
INTN CompareIfrValues(const IfrValue &A, const IfrValue &B, UINT64 PackageList, bool HasPackageList,
                      EFI_STATUS *Status);

EFI_STATUS ReadQuestionValue(EFI_QUESTION_ID QuestionId, UINTN PageIndex, IfrValue *Value,
                             const SetupControl *Asking = nullptr);
EFI_STATUS WriteQuestionValue(EFI_QUESTION_ID QuestionId, UINTN PageIndex, const IfrValue &Value);

// The first page whose form set has this GUID.
EFI_STATUS FindPageByFormSetGuid(const EFI_GUID &Guid, UINTN *PageIndex);

// Nesting of RULE_REF evaluations; a deeper chain (a rule that refers to itself) fails.
inline constexpr UINTN kMaxRuleDepth = 16;

}  // namespace vexo
