// The progress of a flash write: the counter the update entry counts down, its start value,
// and the pair of hooks the update utility's page installs (both do nothing by default).
#pragma once

#include "update/image/FlashInterface.h"

namespace vexo {

struct FlashProgressHooks {
  VOID (*Begin)();                     // before the update entry runs
  FLASH_PROGRESS_ROUTINE OnProgress;   // handed to the update entry
};

struct FlashProgressState {
  UINT32 *Counter;   // the interface's progress counter during a write
  UINT32 StartValue;
  FlashProgressHooks Hooks;
};

// Installs the hooks; null, or a null member, restores the do-nothing default.
VOID SetFlashProgressHooks(const FlashProgressHooks *Hooks);
const FlashProgressHooks &CurrentFlashProgressHooks();
// Remembers the counter and its current value as the start value.
VOID StartFlashProgress(UINT32 *Counter);
// Value = start value - current counter, with the start value as its maximum. FALSE when no
// write runs or the value exceeds the start value (nothing is shown then).
BOOLEAN ReadFlashProgress(UINT32 *Value, UINT32 *Maximum);

}  // namespace vexo
