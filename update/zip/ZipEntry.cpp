// The unzip of a downloaded archive's first entry, and the safe form of its name.
#include "update/zip/ZipEntry.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/zip/RawInflate.h"

namespace vexo {
namespace {

// DEFLATE cannot expand beyond 258 bytes per bit pair of a length/distance code, so an
// announced size above this bound is a lie the pool is never asked for.
constexpr UINT64 kDeflateMaxRatio = 1032;

bool SafeChar(CHAR16 c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
         c == u'_' || c == u'-';
}

}  // namespace

EFI_STATUS UnzipArchive(const UINT8 *Archive, UINTN ArchiveSize, UINT8 **Rom, UINTN *RomSize, CHAR16 *Name) {
  DebugPrint(kDebugInfo, u"Unzip ROM \n");
  if (Archive == nullptr || Rom == nullptr || RomSize == nullptr || Name == nullptr) return EFI_CRC_ERROR;
  if (ArchiveSize < kZipLocalHeaderSize) return EFI_CRC_ERROR;
  ZipLocalHeader header;
  memcpy(&header, Archive, sizeof(header));
  if (header.NameLength == 0 || header.NameLength > kZipNameMax) return EFI_CRC_ERROR;
  const UINT64 dataOffset = (UINT64)kZipLocalHeaderSize + header.NameLength + header.ExtraLength;
  // The first test keeps the subtraction from wrapping: with a 40-byte archive and a dataOffset of
  // 50, 40 - 50 would be a huge unsigned number and the size test would pass. It also covers the
  // name bytes copied below.
  if (dataOffset > ArchiveSize || header.CompressedSize > ArchiveSize - dataOffset) return EFI_CRC_ERROR;
  if (header.UncompressedSize == 0) return EFI_CRC_ERROR;
  // The product is taken in 64 bits because a 32-bit one could wrap. A CompressedSize of 2 allows
  // at most 2 * 1032 + 8 = 2072 bytes.
  if (header.UncompressedSize > (UINT64)header.CompressedSize * kDeflateMaxRatio + 8) return EFI_CRC_ERROR;

  CHAR8 narrow[kZipNameMax + 1];
  memcpy(narrow, Archive + kZipLocalHeaderSize, header.NameLength);
  narrow[header.NameLength] = '\0';
  DebugPrint(kDebugInfo, u" read Zip File C8outFileName = %a\n", narrow);
  CHAR16 wide[kZipNameMax + 1];
  // The inclusive bound widens the NUL too. The UINT8 cast prevents sign extension where CHAR8 is
  // signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (UINTN i = 0; i <= header.NameLength; ++i) wide[i] = (CHAR16)(UINT8)narrow[i];

  UINT8 *output = (UINT8 *)AllocateZeroPool(header.UncompressedSize);
  if (output == nullptr) return EFI_CRC_ERROR;
  UINTN produced = 0;
  RawInflate(output, header.UncompressedSize, Archive + dataOffset, header.CompressedSize, &produced);
  UINT32 crc = 0;
  EFI_STATUS status = gBS->CalculateCrc32(output, produced, &crc);
  // The byte count and the CRC decide here, not RawInflate's status: a stream that stops early
  // leaves produced below the announced size.
  if (EFI_ERROR(status) || produced != header.UncompressedSize || crc != header.Crc32) {
    DebugPrint(kDebugError, u"Check CRC32 error: %x != %x\n", header.Crc32, crc);
    FreeAndClear(&output);
    return EFI_CRC_ERROR;
  }
  DebugPrint(kDebugInfo, u"Check CRC32 ok!!\n");
  *Rom = output;
  *RomSize = produced;
  // Copies the whole 128-character buffer however short the name is, so a smaller Name would be
  // overrun.
  memcpy(Name, wide, sizeof(wide));
  return EFI_SUCCESS;
}

// Given "a/b\..x y.zip", the scan leaves start after the backslash, the two dots are dropped and
// the space is replaced, giving "x_y.zip".
VOID SafeDownloadFileName(const CHAR16 *Name, CHAR16 *Out) {
  const CHAR16 *start = Name;
  for (const CHAR16 *p = Name; p != nullptr && *p != 0; ++p) {
    if (*p == u'/' || *p == u'\\') start = p + 1;
  }
  UINTN length = 0;
  if (start != nullptr) {
    while (*start == u'.') ++start;
    for (; *start != 0 && length < kZipNameMax; ++start) Out[length++] = SafeChar(*start) ? *start : u'_';
  }
  // Reached with a null or empty name, one that ends in a separator, or one made of dots alone.
  if (length == 0) {
    static constexpr CHAR16 kFallback[] = u"Download.zip";
    memcpy(Out, kFallback, sizeof(kFallback));
    return;
  }
  Out[length] = 0;
}

}  // namespace vexo
