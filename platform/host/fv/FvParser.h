// Bounded reader of firmware volumes, their files and section runs. Every offset and size is
// checked against the buffer it came in; nested encapsulations are limited in depth.
#pragma once

#include <uefi/FirmwareFile.h>
#include <uefi/FirmwareSection.h>
#include <uefi/FirmwareVolume.h>
#include <uefi/Uefi.h>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vexo::host {

using ByteView = std::span<const UINT8>;

inline constexpr int kMaxSectionDepth = 8;

struct FvView {
  ByteView bytes;  // the whole volume, FvLength bytes
  EFI_FVB_ATTRIBUTES_2 attributes = 0;
  bool erasePolarity = false;
  std::optional<EFI_GUID> name;  // from the extended header
  UINT32 blockSize = 0;
  UINT32 numBlocks = 0;
  UINTN firstFile = 0;
};

struct FfsFileView {
  EFI_GUID name{};
  EFI_FV_FILETYPE type = 0;
  EFI_FFS_FILE_ATTRIBUTES attributes = 0;
  UINTN offset = 0;  // of the header, from the volume start
  UINTN size = 0;    // header included
  ByteView data;     // after the header
};

// Checks the volume header (signature, revision, lengths inside the buffer, checksum, one
// uniform block run) and locates the first file. EFI_VOLUME_CORRUPTED otherwise.
EFI_STATUS ParseFirmwareVolume(ByteView buffer, FvView *out);

// Walks the files: *Cursor starts at 0 and is advanced past each file returned. Deleted and
// not-yet-valid files are skipped. EFI_NOT_FOUND at the free space or the volume's end,
// EFI_VOLUME_CORRUPTED for a file header that is damaged or runs past the volume.
EFI_STATUS NextFfsFile(const FvView &fv, UINTN *cursor, FfsFileView *out);
EFI_STATUS FindFfsFile(const FvView &fv, const EFI_GUID &name, FfsFileView *out);

// How encapsulated sections are opened. Either may be empty (the section is then skipped).
struct SectionCodecs {
  // A compression section's data (after its 9-byte header) and its type.
  std::function<EFI_STATUS(UINT8 compressionType, ByteView data, std::vector<UINT8> *out)> decompress;
  // A GUID-defined section that requires processing, given whole (header included).
  std::function<EFI_STATUS(const EFI_GUID &definition, ByteView section, std::vector<UINT8> *out,
                           UINT32 *authenticationStatus)>
      extractGuided;
};

struct SectionHit {
  std::vector<UINT8> content;  // the section after its common header
  UINT32 authenticationStatus = 0;
};

// Finds the Instance-th section (0-based, depth first through compression and GUID-defined
// sections) of the given type in a run of sections. EFI_NOT_FOUND when there are fewer.
EFI_STATUS FindSection(ByteView run, EFI_SECTION_TYPE type, UINTN instance, const SectionCodecs &codecs,
                       SectionHit *out);

// Size and header length of the section at the start of Run; false when it does not fit.
bool ReadSectionHeader(ByteView run, UINT32 *size, UINT32 *headerSize, EFI_SECTION_TYPE *type);

}  // namespace vexo::host
