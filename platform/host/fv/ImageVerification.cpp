#include "platform/host/fv/ImageVerification.h"

#include "platform/host/fv/HostImageFormat.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace vexo::host {

EFI_STATUS SignedImagePolicy::Verify(std::span<const UINT8> image, const EFI_DEVICE_PATH_PROTOCOL *path) {
  if (key_.size() != kEd25519PublicKeySize || image.size() < sizeof(ImageSignatureTrailer)) {
    return EFI_SECURITY_VIOLATION;
  }
  ImageSignatureTrailer trailer;
  std::memcpy(&trailer, image.data() + image.size() - sizeof(trailer), sizeof(trailer));
  if (trailer.Magic != kImageSignatureMagic || trailer.SignedSize != image.size() - sizeof(trailer)) {
    return EFI_SECURITY_VIOLATION;
  }
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key_.data(), key_.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!key || !md || EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return EFI_SECURITY_VIOLATION;
  }
  int ok = EVP_DigestVerify(md.get(), trailer.Signature, sizeof(trailer.Signature), image.data(), trailer.SignedSize);
  return ok == 1 ? EFI_SUCCESS : EFI_SECURITY_VIOLATION;
}

}  // namespace vexo::host
