// Verification of images that come from outside the firmware volume. The loader asks the
// policy before such an image gets a handle; a refusal is EFI_SECURITY_VIOLATION, or
// EFI_ACCESS_DENIED for an image that "dbx" forbids.
#pragma once

#include <uefi/DevicePath.h>

#include <span>

#include "Platform.h"

namespace vexo::host {

class ImageVerificationPolicy {
 public:
  virtual ~ImageVerificationPolicy() = default;
  // EFI_SUCCESS lets the image run; anything else refuses it. Path may be null.
  virtual EFI_STATUS Verify(std::span<const UINT8> image, const EFI_DEVICE_PATH_PROTOCOL *path) = 0;
};

// The default policy, UEFI Secure Boot's: while "SecureBoot" is 1 and "SetupMode" is not,
// an image loads only when its Authenticode signature chains to an X.509 certificate of
// "db" (or its SHA-256 image hash is in "db") and neither its hash nor a certificate that
// signed it is in "dbx". With Secure Boot off every image loads. Each refusal is written
// to the platform's status log with its reason.
class SecureBootPolicy : public ImageVerificationPolicy {
 public:
  explicit SecureBootPolicy(Platform &platform) : platform_(platform) {}
  EFI_STATUS Verify(std::span<const UINT8> image, const EFI_DEVICE_PATH_PROTOCOL *path) override;

 private:
  EFI_STATUS Check(std::span<const UINT8> image, std::string *reason);
  Platform &platform_;
};

}  // namespace vexo::host
