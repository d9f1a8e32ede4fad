// Signed images from arbitrary bytes: the PE layout, the Authenticode hash, the certificate
// table and each PKCS#7 blob in it, and the same bytes as a PKCS#7 blob and as a signature
// database, all read inside the buffer.
#include "platform/host/fv/AuthenticodeSignature.h"
#include "platform/host/fv/SignatureDatabase.h"

#include <uefi/ImageAuthentication.h>

#include <cstddef>
#include <cstdint>

namespace {

void CheckBlob(std::span<const UINT8> blob) {
  vexo::host::AuthenticodeSignature signature;
  std::string reason;
  if (vexo::host::ParseAuthenticodeSignature(blob, &signature, &reason) == EFI_SUCCESS) {
    vexo::host::IsSignedBy(signature, {blob});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const UINT8> bytes(data, size);
  vexo::host::PeImageLayout layout;
  std::string reason;
  if (vexo::host::ReadPeImageLayout(bytes, &layout, &reason) == EFI_SUCCESS) {
    vexo::host::Sha256Digest digest;
    vexo::host::AuthenticodeSha256(bytes, layout, &digest, &reason);
    std::vector<std::span<const UINT8>> blobs;
    if (vexo::host::ReadCertificateTable(bytes, layout, &blobs, &reason) == EFI_SUCCESS) {
      for (std::span<const UINT8> blob : blobs) CheckBlob(blob);
    }
  }
  CheckBlob(bytes);
  std::vector<std::span<const UINT8>> signatures;
  vexo::host::SignaturesOfType(bytes, EFI_CERT_X509_GUID, &signatures);
  return 0;
}
