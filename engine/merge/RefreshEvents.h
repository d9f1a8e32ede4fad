// Events of REFRESH_ID questions: one per control, in the question's event group; signalling the
// group re-reads the control's value.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

// Creates the event of every control with flag 0x10000 that has none yet.
VOID RegisterRefreshEvents();
EFI_STATUS RegisterRefreshEvent(const SetupControl &Control);
// Closes the events of the controls of one package list (0: all); an entry goes once closed.
VOID CloseRefreshEvents(UINT64 HiiHandle);
VOID EFIAPI OnRefreshEvent(EFI_EVENT Event, VOID *Context);

}  // namespace vexo
