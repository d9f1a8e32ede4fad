/*
 * Puts a capsule header in front of an image or payload and returns both as one new buffer, either
 * with a zero-filled gap up to a chosen offset or with no gap.
 */
#include "fwbuild/fv/CapsuleWriter.h"

namespace vexo::fwbuild {

std::optional<Bytes> BuildImageCapsule(ByteSpan image, UINT32 imageOffset, UINT32 flags, const EFI_GUID &guid) {
  if (imageOffset < sizeof(EFI_IMAGE_CAPSULE_HEADER) || imageOffset > 0xFFFF) return std::nullopt;
  EFI_IMAGE_CAPSULE_HEADER header{};
  header.Header.CapsuleGuid = guid;
  header.Header.HeaderSize = imageOffset;
  header.Header.Flags = flags;
  header.Header.CapsuleImageSize = (UINT32)(imageOffset + image.size());
  header.ImageOffset = (UINT16)imageOffset;
  Bytes out;
  AppendValue(out, header);
  // The offset was checked to be no smaller than the header, so this only grows the buffer to
  // where the image begins.
  out.resize(imageOffset, 0);
  Append(out, image);
  return out;
}

Bytes BuildCapsule(const EFI_GUID &guid, UINT32 flags, ByteSpan payload) {
  EFI_CAPSULE_HEADER header{guid, sizeof(EFI_CAPSULE_HEADER), flags,
                            (UINT32)(sizeof(EFI_CAPSULE_HEADER) + payload.size())};
  Bytes out;
  AppendValue(out, header);
  Append(out, payload);
  return out;
}

}  // namespace vexo::fwbuild
