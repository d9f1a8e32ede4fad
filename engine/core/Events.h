// Timer events and event-group signalling.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// A timer event (notify-signal when Notify is given), armed with SetTimer; when arming fails
// the event is closed and *Event cleared. The first failing status, or EFI_SUCCESS.
EFI_STATUS CreateTimerEvent(EFI_EVENT *Event, EFI_EVENT_NOTIFY Notify, VOID *Context, EFI_TIMER_DELAY Type,
                            UINT64 TriggerTime, EFI_TPL Tpl);

VOID CloseEventAndClear(EFI_EVENT *Event);

// Signals the event group of Guid: a NULL interface is installed under it on a new handle
// and at once uninstalled.
EFI_STATUS SignalProtocolNotify(const EFI_GUID *Guid);

}  // namespace vexo
