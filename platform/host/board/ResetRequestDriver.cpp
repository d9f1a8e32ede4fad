/*
 * Publishes the driver's own request record, so arming it after Install still shows, and refuses a
 * second Install once a handle exists.
 */
#include "platform/host/board/ResetRequestDriver.h"

namespace vexo::host {

EFI_STATUS ResetRequestDriver::Install(EFI_BOOT_SERVICES *bs) {
  if (bs == nullptr || handle_ != nullptr) return EFI_INVALID_PARAMETER;
  return bs->InstallProtocolInterface(&handle_, const_cast<EFI_GUID *>(&RESET_REQUEST_PROTOCOL_GUID),
                                      EFI_NATIVE_INTERFACE, &protocol_);
}

}  // namespace vexo::host
