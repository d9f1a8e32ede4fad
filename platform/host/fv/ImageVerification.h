// Verification of images that come from outside the firmware volume. The loader asks the
// policy before such an image gets a handle; a refusal is EFI_SECURITY_VIOLATION.
#pragma once

#include <uefi/DevicePath.h>

#include <span>
#include <vector>

namespace vexo::host {

class ImageVerificationPolicy {
 public:
  virtual ~ImageVerificationPolicy() = default;
  // EFI_SUCCESS lets the image run; anything else refuses it. Path may be null.
  virtual EFI_STATUS Verify(std::span<const UINT8> image, const EFI_DEVICE_PATH_PROTOCOL *path) = 0;
};

// The default policy: the image ends with an Ed25519 signature trailer over all bytes before
// it, made with the private half of the board's update key. Without a key it refuses all.
class SignedImagePolicy : public ImageVerificationPolicy {
 public:
  explicit SignedImagePolicy(std::vector<UINT8> updatePublicKey) : key_(std::move(updatePublicKey)) {}
  EFI_STATUS Verify(std::span<const UINT8> image, const EFI_DEVICE_PATH_PROTOCOL *path) override;

 private:
  std::vector<UINT8> key_;
};

}  // namespace vexo::host
