/*
 * Packs equally sized signatures into one list, taking the size from the first and giving up as
 * soon as another differs.
 */
#include "fwbuild/image/SignatureListWriter.h"

#include <uefi/ImageAuthentication.h>

namespace vexo::fwbuild {

std::optional<Bytes> BuildSignatureList(const EFI_GUID &type, const EFI_GUID &owner, std::span<const ByteSpan> signatures) {
  if (signatures.empty()) return std::nullopt;
  const UINT64 dataSize = signatures.front().size();
  const UINT64 signatureSize = sizeof(EFI_GUID) + dataSize;
  // Computed in 64 bits before narrowing. Two SHA-256 hashes take 16 + 32 = 48 bytes each, so the
  // list is 28 + 96 = 124 bytes.
  const UINT64 listSize = sizeof(EFI_SIGNATURE_LIST) + signatures.size() * signatureSize;
  if (listSize > 0xFFFFFFFFu) return std::nullopt;
  Bytes out;
  AppendValue(out, EFI_SIGNATURE_LIST{type, (UINT32)listSize, 0, (UINT32)signatureSize});
  for (ByteSpan signature : signatures) {
    if (signature.size() != dataSize) return std::nullopt;
    AppendValue(out, owner);
    Append(out, signature);
  }
  return out;
}

}  // namespace vexo::fwbuild
