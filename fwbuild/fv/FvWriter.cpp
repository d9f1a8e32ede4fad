/*
 * Lays out a firmware volume in one growing buffer. Space for the header is reserved first, then
 * the optional extended header and the files follow, each file preceded by a pad file if its data
 * would miss its alignment. The volume header is written last because it needs the final length,
 * the largest alignment and whether a large file occurred. Building does not change the builder,
 * so it can be repeated.
 */
#include "fwbuild/fv/FvWriter.h"

#include <bit>

namespace vexo::fwbuild {
namespace {

constexpr UINTN kFileAlignment = 8;

UINT16 HeaderChecksum(const Bytes &volume, UINTN headerLength) {
  UINT16 sum = 0;
  for (UINTN i = 0; i + 1 < headerLength; i += 2) sum = (UINT16)(sum + (volume[i] | (volume[i + 1] << 8)));
  return (UINT16)(0x10000 - sum);
}

// Smallest pad file (a multiple of 8, at least one header) that puts the next file's data
// on its alignment.
UINTN PadSizeFor(UINTN offset, UINTN headerSize, UINT32 alignment) {
  // A gap smaller than a header cannot hold a pad file, so the search moves on to a later
  // boundary. At offset 96 with a 24-byte header and alignment 128, 8 bytes would do, but the
  // result is 136: 96 + 136 + 24 = 256.
  for (UINTN pad = sizeof(EFI_FFS_FILE_HEADER);; pad += kFileAlignment) {
    if ((offset + pad + headerSize) % alignment == 0) return pad;
  }
}

}  // namespace

std::optional<Bytes> FvBuilder::Build() const {
  if (options_.blockSize == 0) return std::nullopt;
  const UINT8 erase = options_.erasePolarity ? 0xFF : 0x00;

  Bytes volume(EFI_FV_HEADER_LENGTH_ONE_BLOCK_RUN, 0);
  UINT16 extOffset = 0;
  if (options_.fvName) {
    extOffset = (UINT16)volume.size();
    EFI_FIRMWARE_VOLUME_EXT_HEADER ext{*options_.fvName, sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER)};
    AppendValue(volume, ext);
  }
  PadTo(volume, kFileAlignment, erase);

  UINT32 maxAlignment = kFileAlignment;
  bool largeFiles = false;
  for (const FfsFileSpec &fileDesc : files_) {
    Bytes file;
    if (!BuildFfsFile(fileDesc, options_.erasePolarity, &file)) return std::nullopt;
    UINTN headerSize = FfsHeaderSize(fileDesc.data.size());
    largeFiles |= headerSize == sizeof(EFI_FFS_FILE_HEADER2);
    EFI_FFS_FILE_ATTRIBUTES bits = 0;
    FfsAlignmentAttributes(fileDesc.dataAlignment, &bits);
    UINT32 alignment = FfsDataAlignment(bits);
    // The file's data has to be aligned, not its header, so the header size is part of the test.
    if ((volume.size() + headerSize) % alignment != 0) {
      Append(volume, BuildPadFile(PadSizeFor(volume.size(), headerSize, alignment), options_.erasePolarity));
    }
    maxAlignment = std::max(maxAlignment, alignment);
    Append(volume, file);
    PadTo(volume, kFileAlignment, erase);
  }

  UINT64 length = options_.size ? options_.size : AlignUp(volume.size(), options_.blockSize);
  if (length < volume.size() || length % options_.blockSize != 0) return std::nullopt;
  volume.resize(length, erase);

  EFI_FIRMWARE_VOLUME_HEADER header{};
  header.FileSystemGuid = largeFiles ? EFI_FIRMWARE_FILE_SYSTEM3_GUID : EFI_FIRMWARE_FILE_SYSTEM2_GUID;
  header.FvLength = length;
  header.Signature = EFI_FVH_SIGNATURE;
  // The alignment is stored as its power of two from bit 16: 4096 gives 12 << 16. Both masked
  // fields are computed here, so values for them in the options are ignored.
  header.Attributes = (options_.attributes & ~(EFI_FVB2_ALIGNMENT | EFI_FVB2_ERASE_POLARITY)) | ((UINT32)std::countr_zero(maxAlignment) << 16);
  if (options_.erasePolarity) header.Attributes |= EFI_FVB2_ERASE_POLARITY;
  header.HeaderLength = EFI_FV_HEADER_LENGTH_ONE_BLOCK_RUN;
  header.ExtHeaderOffset = extOffset;
  header.Revision = EFI_FVH_REVISION;
  header.BlockMap[0] = {(UINT32)(length / options_.blockSize), options_.blockSize};
  StoreValue(volume, 0, header);
  StoreValue(volume, sizeof(header), EFI_FV_BLOCK_MAP_ENTRY{0, 0});
  // The checksum comes last: it covers the header and the block map's end entry, and its own field
  // must still be zero.
  StoreValue<UINT16>(volume, offsetof(EFI_FIRMWARE_VOLUME_HEADER, Checksum),
                     HeaderChecksum(volume, EFI_FV_HEADER_LENGTH_ONE_BLOCK_RUN));
  return volume;
}

}  // namespace vexo::fwbuild
