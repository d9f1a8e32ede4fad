/*
 * Reads a firmware volume in layers: the volume header into a view, then file headers one at a
 * time, then the sections inside a file. ParseFirmwareVolume must succeed first, since the file
 * walk relies on its bounds, polarity and first-file offset. WalkSections and WalkEncapsulation
 * call each other to search nested sections, sharing one SectionWalk that carries the instance
 * countdown and the place for the result. Views point into the caller's buffer and copy nothing;
 * only a found section's content is copied.
 */
#include "platform/host/fv/FvParser.h"

#include "lib/ByteReader.h"

#include <cstring>

namespace vexo::host {
namespace {

// Files start on 8-byte boundaries counted from the start of the volume, not from the host
// address.
constexpr UINTN kFileAlignment = 8;

// Rounds up and leaves multiples alone: for alignment 8, 13 becomes 16 and 16 stays 16.
UINT64 AlignUp(UINT64 value, UINT64 alignment) { return (value + alignment - 1) / alignment * alignment; }

bool IsErased(ByteView bytes, UINT8 erase) {
  for (UINT8 b : bytes)
    if (b != erase) return false;
  return true;
}

UINT8 Sum8(ByteView bytes) {
  UINT8 sum = 0;
  for (UINT8 b : bytes) sum = (UINT8)(sum + b);
  return sum;
}

// The state is given by its highest set bit (PI "EFI_FFS_FILE_STATE").
bool IsLiveFile(EFI_FFS_FILE_STATE state) {
  // Bits are set as a file ages, so the first one met from the top is the current state. State
  // 0x07 has data-valid on top and is live; 0x1F has the deleted bit on top and is not.
  for (EFI_FFS_FILE_STATE bit = EFI_FILE_HEADER_INVALID; bit != 0; bit >>= 1) {
    if (state & bit) return bit == EFI_FILE_DATA_VALID || bit == EFI_FILE_MARKED_FOR_UPDATE;
  }
  return false;
}

// One instance is shared by the whole recursion, so remaining counts down across nesting levels,
// not per run.
struct SectionWalk {
  EFI_SECTION_TYPE type;
  UINTN remaining;  // instances still to skip
  // Borrowed, so the codecs passed to FindSection must live until it returns.
  const SectionCodecs &codecs;
  SectionHit *out;
};

EFI_STATUS WalkSections(ByteView run, SectionWalk &walk, int depth, UINT32 authStatus);

// Opens an encapsulation section and walks what it holds.
EFI_STATUS WalkEncapsulation(ByteView section, UINT32 headerSize, EFI_SECTION_TYPE type, SectionWalk &walk,
                             int depth, UINT32 authStatus) {
  ByteView body = section.subspan(headerSize);
  // The nested walk views this buffer, so it has to live until that walk returns.
  std::vector<UINT8> opened;
  if (type == EFI_SECTION_COMPRESSION) {
    EFI_COMPRESSION_SECTION_INFO info;
    ByteReader reader(body.data(), body.size());
    if (!reader.Read(&info)) return EFI_NOT_FOUND;
    ByteView data = body.subspan(sizeof(info));
    if (info.CompressionType == EFI_NOT_COMPRESSED) {
      // Stored data may be longer than the declared length; only the declared part is walked.
      if (info.UncompressedLength > data.size()) return EFI_NOT_FOUND;
      return WalkSections(data.first(info.UncompressedLength), walk, depth + 1, authStatus);
    }
    if (!walk.codecs.decompress || EFI_ERROR(walk.codecs.decompress(info.CompressionType, data, &opened))) {
      return EFI_NOT_FOUND;
    }
    // Output of another length than the header declares is not walked at all.
    if (opened.size() != info.UncompressedLength) return EFI_NOT_FOUND;
    return WalkSections(opened, walk, depth + 1, authStatus);
  }
  EFI_GUID_DEFINED_SECTION_INFO info;
  ByteReader reader(body.data(), body.size());
  // DataOffset counts from the section's start, header included. With a 4-byte header and the
  // 20-byte info its smallest value is 24.
  if (!reader.Read(&info) || info.DataOffset < headerSize + sizeof(info) || info.DataOffset > section.size()) {
    return EFI_NOT_FOUND;
  }
  // The content is readable as it stands, so it is walked without an extractor and the status of
  // the outer levels is passed on unchanged.
  if (!(info.Attributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED)) {
    return WalkSections(section.subspan(info.DataOffset), walk, depth + 1, authStatus);
  }
  UINT32 innerAuth = 0;
  if (!walk.codecs.extractGuided ||
      EFI_ERROR(walk.codecs.extractGuided(info.SectionDefinitionGuid, section, &opened, &innerAuth))) {
    return EFI_NOT_FOUND;
  }
  // Status bits add up on the way in, so a hit reports those of every extracted layer around it.
  return WalkSections(opened, walk, depth + 1, authStatus | innerAuth);
}

EFI_STATUS WalkSections(ByteView run, SectionWalk &walk, int depth, UINT32 authStatus) {
  // The outermost run has depth 0, so eight nested encapsulations are opened and a ninth is not.
  if (depth > kMaxSectionDepth) return EFI_NOT_FOUND;
  UINTN offset = 0;
  while (offset + sizeof(EFI_COMMON_SECTION_HEADER) <= run.size()) {
    ByteView rest = run.subspan(offset);
    UINT32 size = 0, headerSize = 0;
    EFI_SECTION_TYPE type = 0;
    // Without a valid size the next section cannot be located, so the run ends here. Sizes below
    // the header length also fail, which guarantees that the loop advances.
    if (!ReadSectionHeader(rest, &size, &headerSize, &type)) return EFI_NOT_FOUND;
    ByteView section = rest.first(size);
    // Encapsulation sections can themselves be the type asked for, so the match comes before
    // opening them.
    if (type == walk.type) {
      if (walk.remaining == 0) {
        walk.out->content.assign(section.begin() + headerSize, section.end());
        walk.out->authenticationStatus = authStatus;
        return EFI_SUCCESS;
      }
      // For instance 1 the first match brings remaining to 0 and the second is returned.
      --walk.remaining;
    }
    if (type == EFI_SECTION_COMPRESSION || type == EFI_SECTION_GUID_DEFINED) {
      // A failed inner search does not end the run, and matches counted inside stay counted.
      if (WalkEncapsulation(section, headerSize, type, walk, depth, authStatus) == EFI_SUCCESS) return EFI_SUCCESS;
    }
    // Sections start at multiples of 4 from the run's start: one of 22 bytes at offset 0 puts the
    // next at 24.
    offset = AlignUp(offset + size, 4);
  }
  return EFI_NOT_FOUND;
}

}  // namespace

bool ReadSectionHeader(ByteView run, UINT32 *size, UINT32 *headerSize, EFI_SECTION_TYPE *type) {
  ByteReader reader(run.data(), run.size());
  EFI_COMMON_SECTION_HEADER header;
  if (!reader.Read(&header)) return false;
  UINT32 total = SectionSize24(header.Size);
  UINT32 headerLength = sizeof(EFI_COMMON_SECTION_HEADER);
  // The marker in the 24-bit size field means that the real size follows as 32 bits, making the
  // header 8 bytes long.
  if (total == SECTION_EXTENDED_SIZE_MARK) {
    if (!reader.Read(&total)) return false;
    headerLength = sizeof(EFI_COMMON_SECTION_HEADER2);
  }
  if (total < headerLength || total > run.size()) return false;
  *size = total;
  *headerSize = headerLength;
  *type = header.Type;
  return true;
}

EFI_STATUS ParseFirmwareVolume(ByteView buffer, FvView *out) {
  ByteReader reader(buffer.data(), buffer.size());
  EFI_FIRMWARE_VOLUME_HEADER header;
  if (!reader.Read(&header)) return EFI_VOLUME_CORRUPTED;
  if (header.Signature != EFI_FVH_SIGNATURE || header.Revision != EFI_FVH_REVISION) return EFI_VOLUME_CORRUPTED;
  // An even header length inside the volume lets the checksum below read 16-bit words without
  // passing the end.
  if (header.FvLength > buffer.size() || header.HeaderLength < EFI_FV_HEADER_LENGTH_ONE_BLOCK_RUN ||
      header.HeaderLength > header.FvLength || (header.HeaderLength & 1) != 0) {
    return EFI_VOLUME_CORRUPTED;
  }
  // Bytes after FvLength are allowed in the buffer but left out of the view.
  ByteView volume = buffer.first(header.FvLength);
  UINT16 sum = 0;
  for (UINTN i = 0; i < header.HeaderLength; i += 2) sum = (UINT16)(sum + (volume[i] | (volume[i + 1] << 8)));
  if (sum != 0) return EFI_VOLUME_CORRUPTED;

  // Block map: runs until {0, 0} inside the header; the runs must cover the volume exactly.
  UINT64 covered = 0;
  FvView fv;
  for (UINTN off = offsetof(EFI_FIRMWARE_VOLUME_HEADER, BlockMap);; off += sizeof(EFI_FV_BLOCK_MAP_ENTRY)) {
    if (off + sizeof(EFI_FV_BLOCK_MAP_ENTRY) > header.HeaderLength) return EFI_VOLUME_CORRUPTED;
    EFI_FV_BLOCK_MAP_ENTRY entry;
    std::memcpy(&entry, volume.data() + off, sizeof(entry));
    if (entry.NumBlocks == 0 && entry.Length == 0) break;
    if (entry.NumBlocks == 0 || entry.Length == 0) return EFI_VOLUME_CORRUPTED;
    // Runs of equal block length are merged: 4 blocks and then 12 blocks of 4096 count as 16.
    if (fv.blockSize == 0) {
      fv.blockSize = entry.Length;
      fv.numBlocks = entry.NumBlocks;
    } else if (entry.Length == fv.blockSize) {
      fv.numBlocks += entry.NumBlocks;
    } else {
      return EFI_UNSUPPORTED;  // volumes of mixed block sizes are not served
    }
    // Widened first, since a product of two 32-bit values can exceed 32 bits.
    covered += (UINT64)entry.NumBlocks * entry.Length;
  }
  // Block reads, writes and erases compute byte offsets from the block count and rely on this
  // equality to stay in bounds.
  if (covered != header.FvLength) return EFI_VOLUME_CORRUPTED;

  UINTN firstFile = header.HeaderLength;
  if (header.ExtHeaderOffset != 0) {
    EFI_FIRMWARE_VOLUME_EXT_HEADER ext;
    if (header.ExtHeaderOffset < header.HeaderLength || header.ExtHeaderOffset + sizeof(ext) > volume.size()) {
      return EFI_VOLUME_CORRUPTED;
    }
    std::memcpy(&ext, volume.data() + header.ExtHeaderOffset, sizeof(ext));
    if (ext.ExtHeaderSize < sizeof(ext) || header.ExtHeaderOffset + (UINT64)ext.ExtHeaderSize > volume.size()) {
      return EFI_VOLUME_CORRUPTED;
    }
    fv.name = ext.FvName;
    // Files follow the extended header when there is one; if it ends at byte 100, the first file
    // is at 104.
    firstFile = header.ExtHeaderOffset + ext.ExtHeaderSize;
  }
  fv.bytes = volume;
  fv.attributes = header.Attributes;
  fv.erasePolarity = (header.Attributes & EFI_FVB2_ERASE_POLARITY) != 0;
  fv.firstFile = AlignUp(firstFile, kFileAlignment);
  *out = fv;
  return EFI_SUCCESS;
}

EFI_STATUS NextFfsFile(const FvView &fv, UINTN *cursor, FfsFileView *out) {
  const UINT8 erase = fv.erasePolarity ? 0xFF : 0x00;
  // Zero can stand for the start because a returned cursor always lies beyond a file header.
  UINTN offset = *cursor == 0 ? fv.firstFile : *cursor;
  while (offset + sizeof(EFI_FFS_FILE_HEADER) <= fv.bytes.size()) {
    ByteView rest = fv.bytes.subspan(offset);
    // A header still in the erased state marks the free space after the last file.
    if (IsErased(rest.first(sizeof(EFI_FFS_FILE_HEADER)), erase)) return EFI_NOT_FOUND;
    EFI_FFS_FILE_HEADER2 header{};
    std::memcpy(&header, rest.data(), sizeof(EFI_FFS_FILE_HEADER));
    UINT64 size = SectionSize24(header.Size);
    UINTN headerSize = sizeof(EFI_FFS_FILE_HEADER);
    if (header.Attributes & FFS_ATTRIB_LARGE_FILE) {
      // The short header is read first, as only its attributes tell whether the longer one is
      // present and has to fit.
      if (rest.size() < sizeof(EFI_FFS_FILE_HEADER2)) return EFI_VOLUME_CORRUPTED;
      std::memcpy(&header, rest.data(), sizeof(EFI_FFS_FILE_HEADER2));
      size = header.ExtendedSize;
      headerSize = sizeof(EFI_FFS_FILE_HEADER2);
    }
    if (size < headerSize || size > rest.size()) return EFI_VOLUME_CORRUPTED;
    // Header checksum: State and the file checksum count as zero.
    UINT8 sum = (UINT8)(Sum8(rest.first(headerSize)) - header.State - header.IntegrityCheck.File);
    if (sum != 0) return EFI_VOLUME_CORRUPTED;

    UINTN next = AlignUp(offset + size, kFileAlignment);
    // With erase polarity 1 state bits are set by clearing them, so 0xF8 on flash becomes 0x07
    // here.
    EFI_FFS_FILE_STATE state = fv.erasePolarity ? (EFI_FFS_FILE_STATE)~header.State : header.State;
    if (IsLiveFile(state)) {
      out->name = header.Name;
      out->type = header.Type;
      out->attributes = header.Attributes;
      out->offset = offset;
      out->size = size;
      out->data = rest.subspan(headerSize, size - headerSize);
      *cursor = next;
      return EFI_SUCCESS;
    }
    // Files that are not live are stepped over by their size, so their headers must pass the same
    // checks.
    offset = next;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS FindFfsFile(const FvView &fv, const EFI_GUID &name, FfsFileView *out) {
  UINTN cursor = 0;
  FfsFileView file;
  EFI_STATUS status;
  while ((status = NextFfsFile(fv, &cursor, &file)) == EFI_SUCCESS) {
    // The first live file of that name wins, and pad files never match.
    if (file.type != EFI_FV_FILETYPE_FFS_PAD && file.name == name) {
      *out = file;
      return EFI_SUCCESS;
    }
  }
  return status == EFI_NOT_FOUND ? EFI_NOT_FOUND : status;
}

EFI_STATUS FindSection(ByteView run, EFI_SECTION_TYPE type, UINTN instance, const SectionCodecs &codecs,
                       SectionHit *out) {
  SectionWalk walk{type, instance, codecs, out};
  return WalkSections(run, walk, 0, 0);
}

}  // namespace vexo::host
