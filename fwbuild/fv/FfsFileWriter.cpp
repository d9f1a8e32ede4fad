/*
 * Turns a file description into the bytes of one firmware file. The requested alignment is first
 * encoded as attribute bits, then a shared routine picks the header size, fills in sizes and
 * checksums, and joins header and data. Pad files go through the same routine with erase-valued
 * contents. The result holds no padding after the data, so placing the file on a boundary is left
 * to the caller.
 */
#include "fwbuild/fv/FfsFileWriter.h"

namespace vexo::fwbuild {
namespace {

constexpr EFI_FFS_FILE_STATE kValidState = EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID;

Bytes BuildFile(const EFI_GUID &name, EFI_FV_FILETYPE type, EFI_FFS_FILE_ATTRIBUTES attributes, ByteSpan data,
                bool checksum, bool erasePolarity) {
  UINTN headerSize = FfsHeaderSize(data.size());
  EFI_FFS_FILE_HEADER2 header{};
  header.Name = name;
  header.Type = type;
  header.Attributes = attributes;
  if (checksum) header.Attributes |= FFS_ATTRIB_CHECKSUM;
  if (headerSize == sizeof(EFI_FFS_FILE_HEADER2)) {
    header.Attributes |= FFS_ATTRIB_LARGE_FILE;
    header.ExtendedSize = headerSize + data.size();
  } else {
    StoreSize24(header.Size, (UINT32)(headerSize + data.size()));
  }
  // The header checksum is taken with State and the file checksum counted as zero.
  ByteSpan headerBytes(reinterpret_cast<const UINT8 *>(&header), headerSize);
  // Must run while File and State are still zero; set earlier, they would be counted in the sum.
  // Only headerSize bytes are summed, so the extended size counts just for large files.
  header.IntegrityCheck.Header = (UINT8)(0x100 - Sum8(headerBytes));
  header.IntegrityCheck.File = checksum ? (UINT8)(0x100 - Sum8(data)) : FFS_FIXED_CHECKSUM;
  header.State = erasePolarity ? (UINT8)~kValidState : kValidState;

  Bytes out;
  out.reserve(headerSize + data.size());
  Append(out, headerBytes);
  Append(out, data);
  return out;
}

}  // namespace

UINTN FfsHeaderSize(UINTN dataSize) {
  return sizeof(EFI_FFS_FILE_HEADER) + dataSize > FFS_MAX_FILE_SIZE ? sizeof(EFI_FFS_FILE_HEADER2)
                                                                     : sizeof(EFI_FFS_FILE_HEADER);
}

// Returns false, leaving *attributes untouched, for zero, for a value that is not a power of two
// and for one above the largest step. 32 has no code of its own and gets the one for 128.
bool FfsAlignmentAttributes(UINT32 alignment, EFI_FFS_FILE_ATTRIBUTES *attributes) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return false;
  // The encodable alignments rise with the code; one between two steps takes the larger.
  for (UINT8 code = 0; code < 16; ++code) {
    auto bits = (EFI_FFS_FILE_ATTRIBUTES)(((code & 7) << 3) | (code >= 8 ? FFS_ATTRIB_DATA_ALIGNMENT_2 : 0));
    if (FfsDataAlignment(bits) >= alignment) {
      *attributes = bits;
      return true;
    }
  }
  return false;
}

bool BuildFfsFile(const FfsFileSpec &fileDesc, bool erasePolarity, Bytes *out) {
  EFI_FFS_FILE_ATTRIBUTES attributes = 0;
  if (!FfsAlignmentAttributes(fileDesc.dataAlignment, &attributes)) return false;
  if (fileDesc.fixed) attributes |= FFS_ATTRIB_FIXED;
  *out = BuildFile(fileDesc.name, fileDesc.type, attributes, fileDesc.data, fileDesc.fileChecksum, erasePolarity);
  return true;
}

// totalSize must be at least the header's size, since the subtraction is unsigned and would wrap.
Bytes BuildPadFile(UINTN totalSize, bool erasePolarity) {
  UINT8 erase = erasePolarity ? 0xFF : 0x00;
  EFI_GUID name;
  std::memset(&name, erase, sizeof(name));
  Bytes data(totalSize - sizeof(EFI_FFS_FILE_HEADER), erase);
  return BuildFile(name, EFI_FV_FILETYPE_FFS_PAD, 0, data, false, erasePolarity);
}

}  // namespace vexo::fwbuild
