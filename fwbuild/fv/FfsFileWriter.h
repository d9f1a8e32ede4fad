// Builder for one firmware file: header and file checksums, state bits in the volume's erase
// polarity, the large-file header when the file outgrows 24 bits.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/FirmwareFile.h>

namespace vexo::fwbuild {

struct FfsFileSpec {
  EFI_GUID name{};
  EFI_FV_FILETYPE type = EFI_FV_FILETYPE_FREEFORM;
  Bytes data;                  // the section run (or raw contents for a raw file)
  UINT32 dataAlignment = 1;    // power of two, 1 to 16 MiB; the volume pads to reach it
  bool fileChecksum = false;   // FFS_ATTRIB_CHECKSUM: a real checksum instead of 0xAA
  bool fixed = false;          // FFS_ATTRIB_FIXED
};

// Header size the file will take (24, or 32 for a large file).
UINTN FfsHeaderSize(UINTN dataSize);
// The attribute bits that encode a data alignment; 0 when the value is not encodable.
bool FfsAlignmentAttributes(UINT32 alignment, EFI_FFS_FILE_ATTRIBUTES *attributes);

// The whole file (header and data, without trailing padding); false for a bad alignment.
bool BuildFfsFile(const FfsFileSpec &fileDesc, bool erasePolarity, Bytes *out);
// A pad file of exactly TotalSize bytes (at least the 24-byte header).
Bytes BuildPadFile(UINTN totalSize, bool erasePolarity);

}  // namespace vexo::fwbuild
