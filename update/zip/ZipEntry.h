// The single entry of a downloaded firmware archive: the first local file header, its raw
// DEFLATE data inflated into a block of the announced size and checked against the header's
// CRC-32, and the entry's name made safe for use as a file name.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kZipNameMax = 127;  // characters, without the NUL
inline constexpr UINTN kZipLocalHeaderSize = 30;
inline constexpr UINT32 kZipLocalHeaderSignature = 0x04034B50;

// The fields of the local file header at offset 0 that the unzip reads.
struct ZipLocalHeader {
  UINT32 Signature;
  UINT16 Version;
  UINT16 Flags;
  UINT16 Method;
  UINT16 Time;
  UINT16 Date;
  UINT32 Crc32;
  UINT32 CompressedSize;
  UINT32 UncompressedSize;
  UINT16 NameLength;
  UINT16 ExtraLength;
} __attribute__((packed));
static_assert(sizeof(ZipLocalHeader) == kZipLocalHeaderSize);
static_assert(__builtin_offsetof(ZipLocalHeader, Crc32) == 14);
static_assert(__builtin_offsetof(ZipLocalHeader, NameLength) == 26);

// Inflates the first entry. On success *Rom is a new pool block of *RomSize bytes (the
// caller's) and Name (kZipNameMax + 1 characters) holds the entry name, each byte widened as
// an unsigned value. Any failure (a header, name, extra field or data past ArchiveSize, a name
// empty or over kZipNameMax, a size of 0, fewer bytes than announced, a CRC-32 that differs)
// is EFI_CRC_ERROR, and the outputs are left as they were.
EFI_STATUS UnzipArchive(const UINT8 *Archive, UINTN ArchiveSize, UINT8 **Rom, UINTN *RomSize, CHAR16 *Name);

// The name under which a downloaded file is written: the text after the last '/' or '\',
// characters outside A-Z a-z 0-9 . _ - replaced by '_', leading dots dropped, at most
// kZipNameMax characters, "Download.zip" when nothing is left. Out holds kZipNameMax + 1.
VOID SafeDownloadFileName(const CHAR16 *Name, CHAR16 *Out);

}  // namespace vexo
