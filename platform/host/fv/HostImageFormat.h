// What a host image carries beyond a plain PE32+ file: the marker section that names its
// registered entry point, and the signature trailer that images from outside the firmware
// volume append. Shared by the writer (fwbuild) and the host loader.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

// Section name of the marker; its raw data is the UTF-8 entry name, NUL-terminated.
inline constexpr char kHostImageMarkerSection[8] = {'.', 'v', 'e', 'x', 'o', 0, 0, 0};
inline constexpr UINTN kHostEntryNameMax = 255;

inline constexpr UINT32 kImageSignatureMagic = 0x47495358;  // "XSIG"
inline constexpr UINTN kEd25519SignatureSize = 64;
inline constexpr UINTN kEd25519PublicKeySize = 32;

#pragma pack(push, 1)
// Appended after the signed bytes: Ed25519 signature over the first SignedSize bytes of the file.
struct ImageSignatureTrailer {
  UINT8 Signature[kEd25519SignatureSize];
  UINT32 SignedSize;
  UINT32 Magic;
};
static_assert(sizeof(ImageSignatureTrailer) == 72);
#pragma pack(pop)

}  // namespace vexo
