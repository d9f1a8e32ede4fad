// The board driver that asks for a reset through the reset-request protocol: armed by a test or
// by vexo-sim with a reset type, it leaves the request for the front end, which consumes it and
// resets once the console is up.
#pragma once

#include <uefi/ResetRequest.h>

namespace vexo::host {

class ResetRequestDriver {
 public:
  ResetRequestDriver() = default;
  ResetRequestDriver(const ResetRequestDriver &) = delete;
  ResetRequestDriver &operator=(const ResetRequestDriver &) = delete;

  // Publishes the protocol on a new handle; the driver must outlive the boot.
  EFI_STATUS Install(EFI_BOOT_SERVICES *bs);
  void Arm(EFI_RESET_TYPE type) {
    protocol_.Requested = 1;
    protocol_.ResetType = static_cast<UINT8>(type);
  }
  bool Armed() const { return protocol_.Requested != 0; }
  RESET_REQUEST_PROTOCOL *Protocol() { return &protocol_; }

 private:
  RESET_REQUEST_PROTOCOL protocol_{};
  EFI_HANDLE handle_ = nullptr;
};

}  // namespace vexo::host
