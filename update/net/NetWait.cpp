/*
 * Limits a wait with a polled timer event; each one StartWaitLimit returns must go to
 * EndWaitLimit.
 */
#include "update/net/NetWait.h"

namespace vexo {

EFI_EVENT StartWaitLimit(UINT64 Limit100ns) {
  EFI_EVENT event = nullptr;
  if (EFI_ERROR(gBS->CreateEvent(EVT_TIMER, TPL_CALLBACK, nullptr, nullptr, &event))) return nullptr;
  if (EFI_ERROR(gBS->SetTimer(event, TimerRelative, Limit100ns))) {
    gBS->CloseEvent(event);
    return nullptr;
  }
  return event;
}

// CheckEvent clears the signal it reports, so an expired limit reads TRUE only once.
BOOLEAN WaitLimitPassed(EFI_EVENT Limit) { return gBS->CheckEvent(Limit) == EFI_SUCCESS; }

VOID EndWaitLimit(EFI_EVENT Limit) {
  gBS->SetTimer(Limit, TimerCancel, 0);
  gBS->CloseEvent(Limit);
}

}  // namespace vexo
