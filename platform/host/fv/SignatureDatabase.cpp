/*
 * Walks back-to-back signature lists and gathers views of the data bytes of each signature of one
 * type; the views point into the caller's buffer, which must outlive them.
 */
#include "platform/host/fv/SignatureDatabase.h"

#include "lib/ByteReader.h"

#include <uefi/ImageAuthentication.h>

namespace vexo::host {

bool SignaturesOfType(std::span<const UINT8> database, const EFI_GUID &type, std::vector<std::span<const UINT8>> *out) {
  out->clear();
  ByteReader reader(database.data(), database.size());
  while (!reader.AtEnd()) {
    EFI_SIGNATURE_LIST head;
    if (!reader.Peek(&head) || head.SignatureListSize > reader.Remaining() ||
        (UINT64)head.SignatureListSize < sizeof(head) + (UINT64)head.SignatureHeaderSize) {
      return false;
    }
    ByteReader list(reader.Current(), head.SignatureListSize);
    list.Skip(sizeof(head) + head.SignatureHeaderSize);
    // A signature must hold data beyond its owner GUID: with SignatureSize 48, each entry yields
    // 48 - 16 = 32 bytes.
    if (head.SignatureSize <= sizeof(EFI_GUID) || list.Remaining() % head.SignatureSize != 0) return false;
    while (CompareGuid(head.SignatureType, type) && !list.AtEnd()) {
      const UINT8 *signature = list.Take(head.SignatureSize);
      out->emplace_back(signature + sizeof(EFI_GUID), head.SignatureSize - sizeof(EFI_GUID));
    }
    reader.Skip(head.SignatureListSize);
  }
  return true;
}

}  // namespace vexo::host
