// Whether a control is shown, grayed out, or blocks leaving or saving: its condition scopes,
// the access field of its flags and the current access level.
#pragma once

#include "engine/forms/FormsState.h"

namespace vexo {

// The control's state; never fails (an error in a condition counts as false).
ControlState EvaluateControlState(const SetupControl *Control);

// True when a no-submit check fired (its box was shown): the save must stop.
bool CheckAllNoSubmit();

// Header plus the opcodes up to the END that closes the first scope opened after it (header and
// the next opcode when that one opens none); 0 for opcodes that are not conditions.
UINTN GetConditionLength(const UINT8 *Condition, const UINT8 *End);

}  // namespace vexo
