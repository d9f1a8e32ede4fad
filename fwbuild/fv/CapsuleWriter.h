// Capsule writers: the firmware-update file form (header, image offset, image at that offset)
// and the plain UEFI capsule that wraps a payload for the flash-update boot.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/Capsule.h>

#include <optional>

namespace vexo::fwbuild {

// GUID of the header that firmware update files (".cap") carry in front of the image.
inline constexpr EFI_GUID kImageCapsuleGuid = EFI_IMAGE_CAPSULE_GUID;

// Update file: header, zero fill up to ImageOffset, the image. CapsuleImageSize is the whole
// file's length. Nullopt when the offset is below the header or beyond 16 bits.
std::optional<Bytes> BuildImageCapsule(ByteSpan image, UINT32 imageOffset = 0x1000, UINT32 flags = 0,
                                       const EFI_GUID &guid = kImageCapsuleGuid);

// Plain capsule: the 28-byte header followed by the payload.
Bytes BuildCapsule(const EFI_GUID &guid, UINT32 flags, ByteSpan payload);

}  // namespace vexo::fwbuild
