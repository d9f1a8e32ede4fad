/*
 * Wraps the boot services for timer events and protocol notifications; gBS must be set before a
 * call gets past its argument checks.
 */
#include "engine/core/Events.h"

#include "engine/core/EngineGlobals.h"

namespace vexo {

EFI_STATUS CreateTimerEvent(EFI_EVENT *Event, EFI_EVENT_NOTIFY Notify, VOID *Context, EFI_TIMER_DELAY Type,
                            UINT64 TriggerTime, EFI_TPL Tpl) {
  if (Event == nullptr) return EFI_INVALID_PARAMETER;
  // CreateEvent rejects a notify-signal event without a callback, so a plain timer is made then,
  // which can still be polled or waited on.
  const UINT32 type = Notify ? (EVT_TIMER | EVT_NOTIFY_SIGNAL) : EVT_TIMER;
  EFI_STATUS status = gBS->CreateEvent(type, Tpl, Notify, Context, Event);
  if (EFI_ERROR(status)) return status;
  status = gBS->SetTimer(*Event, Type, TriggerTime);
  if (EFI_ERROR(status)) CloseEventAndClear(Event);
  return status;
}

VOID CloseEventAndClear(EFI_EVENT *Event) {
  if (Event == nullptr || *Event == nullptr) return;
  gBS->CloseEvent(*Event);
  *Event = nullptr;
}

EFI_STATUS SignalProtocolNotify(const EFI_GUID *Guid) {
  if (Guid == nullptr) return EFI_INVALID_PARAMETER;
  EFI_HANDLE handle = nullptr;
  auto *guid = const_cast<EFI_GUID *>(Guid);
  // Installing wakes the events registered for this GUID. The handle carries nothing else, so the
  // uninstall below removes it too.
  EFI_STATUS status = gBS->InstallProtocolInterface(&handle, guid, EFI_NATIVE_INTERFACE, nullptr);
  if (EFI_ERROR(status)) return status;
  return gBS->UninstallProtocolInterface(handle, guid, nullptr);
}

}  // namespace vexo
