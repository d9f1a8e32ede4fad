// Once the console is up: a reset another driver asked for is carried out, its request
// consumed first so the next boot does not reset again.
#include <uefi/ResetRequest.h>
#include <uefi/Uefi.h>

#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {

VOID HandleResetRequest() {
  VOID *iface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&RESET_REQUEST_PROTOCOL_GUID), nullptr, &iface)) ||
      iface == nullptr) {
    return;
  }
  auto *request = static_cast<RESET_REQUEST_PROTOCOL *>(iface);
  if (request->Requested == 0) return;
  request->Requested = 0;
  gRT->ResetSystem(static_cast<EFI_RESET_TYPE>(request->ResetType), EFI_SUCCESS, 0, nullptr);
}

}  // namespace vexo
