/*
 * Finds a firmware file by GUID, or a section by type, inside an image and hands it out as a new
 * pool block. The volume walk visits files and descends into nested volumes; the section walk
 * visits sections and descends into compressed and GUID-defined ones, and the volume walk relies
 * on it to unpack a nested volume. One Walk object carries the nesting depth and the unpacked
 * buffers through the recursion. A hit only points into the image or one of those buffers, so the
 * entry points copy it before they release them.
 */
#include "update/image/UpdateImages.h"

#include <uefi/Decompress.h>
#include <uefi/FirmwareFile.h>
#include <uefi/FirmwareSection.h>
#include <uefi/FirmwareVolume.h>
#include <uefi/GuidedSectionExtraction.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "lib/ByteReader.h"

namespace vexo {
namespace {

// What a walk decompressed or extracted: kept while a hit may lie inside it, freed at the end.
class WalkBuffers {
 public:
  // The nesting limit alone does not bound the blocks: a finished section walk gives its levels
  // back but keeps the blocks its hit lies in. Keep can therefore fail and must be checked.
  static constexpr UINTN kCapacity = 4 * kMaxImageNesting;

  UINTN Mark() const { return count_; }
  BOOLEAN Keep(VOID *Block) {
    if (count_ == kCapacity) return FALSE;
    blocks_[count_++] = Block;
    return TRUE;
  }
  // Frees the newest blocks down to an earlier Mark, so a failed branch gives back its own buffers
  // and leaves those of the enclosing levels alone.
  VOID ReleaseTo(UINTN Mark) {
    while (count_ > Mark) FreeAndClear(&blocks_[--count_]);
  }

 private:
  VOID *blocks_[kCapacity] = {};
  UINTN count_ = 0;
};

// A borrowed range that owns nothing; it is valid only while the image and the walk's buffers are.
struct Hit {
  const UINT8 *Data = nullptr;
  UINTN Size = 0;
};

struct Walk {
  WalkBuffers Buffers;
  UINTN Depth = 0;
};

// Enters one level of nesting; FALSE beyond the limit.
class NestingLevel {
 public:
  // Depth is raised only when the level is granted, and the destructor lowers it only in that
  // case, so refused levels do not unbalance the count.
  explicit NestingLevel(Walk &W) : walk_(W), ok_(W.Depth < kMaxImageNesting) {
    if (ok_) ++walk_.Depth;
  }
  ~NestingLevel() {
    if (ok_) --walk_.Depth;
  }
  BOOLEAN Ok() const { return ok_; }

 private:
  Walk &walk_;
  BOOLEAN ok_;
};

// Copies the value out because fields in an image may lie at unaligned addresses. The caller must
// have checked that Offset + sizeof(T) is inside the data.
template <class T>
T ReadAt(const UINT8 *Base, UINTN Offset) {
  T value;
  std::memcpy(&value, Base + Offset, sizeof(T));
  return value;
}

// Size and header length of the section at the start of Run; FALSE when the header does not
// fit, the size is smaller than the header or runs past Run.
BOOLEAN SectionBounds(const UINT8 *Run, UINTN Remaining, UINTN *Size, UINTN *HeaderSize) {
  if (Remaining < sizeof(EFI_COMMON_SECTION_HEADER)) return FALSE;
  UINT32 size = SectionSize24(Run);
  UINTN header = sizeof(EFI_COMMON_SECTION_HEADER);
  // The 24-bit size is full, so the real size is the 32-bit word after the 4-byte common header
  // and the header grows to 8 bytes.
  if (size == SECTION_EXTENDED_SIZE_MARK) {
    if (Remaining < sizeof(EFI_COMMON_SECTION_HEADER2)) return FALSE;
    size = ReadAt<UINT32>(Run, sizeof(EFI_COMMON_SECTION_HEADER));
    header = sizeof(EFI_COMMON_SECTION_HEADER2);
  }
  // Refusing sizes below the header also rejects 0, which keeps the section walk moving forward.
  if (size < header || size > Remaining) return FALSE;
  *Size = size;
  *HeaderSize = header;
  return TRUE;
}

EFI_STATUS WalkSections(Walk &W, const UINT8 *Run, UINTN Length, EFI_SECTION_TYPE Type, Hit *Out);
EFI_STATUS WalkVolumes(Walk &W, const UINT8 *Buffer, UINTN Length, const EFI_GUID &Name, Hit *Out);

// A compression section's data: as it is (type 0), through Decompress (1) or LZMA (others);
// then the section walk over it.
EFI_STATUS OpenCompressed(Walk &W, const UINT8 *Section, UINTN Size, EFI_SECTION_TYPE Type, Hit *Out) {
  NestingLevel level(W);
  if (!level.Ok()) return EFI_NOT_FOUND;
  UINTN sectionSize = 0, header = 0;
  if (!SectionBounds(Section, Size, &sectionSize, &header) ||
      sectionSize < header + sizeof(EFI_COMPRESSION_SECTION_INFO)) {
    return EFI_NOT_FOUND;
  }
  // Looked up before the compression type is known, so without this protocol stored data is not
  // opened either.
  EFI_DECOMPRESS_PROTOCOL *decompress = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_DECOMPRESS_PROTOCOL_GUID), nullptr,
                                          (VOID **)&decompress);
  if (EFI_ERROR(status) || decompress == nullptr) return EFI_ERROR(status) ? status : EFI_NOT_FOUND;

  const UINT8 compressionType = Section[header + offsetof(EFI_COMPRESSION_SECTION_INFO, CompressionType)];
  const UINT8 *data = Section + header + sizeof(EFI_COMPRESSION_SECTION_INFO);
  const UINTN dataSize = sectionSize - header - sizeof(EFI_COMPRESSION_SECTION_INFO);
  // Stored data is walked in place; a hit then points into the enclosing buffer and there is no
  // block to keep.
  if (compressionType == EFI_NOT_COMPRESSED) return WalkSections(W, data, dataSize, Type, Out);
  if (dataSize > 0xFFFFFFFFu) return EFI_INVALID_PARAMETER;

  const UINTN mark = W.Buffers.Mark();
  VOID *destination = nullptr;
  UINTN destinationSize = 0;
  if (compressionType == EFI_STANDARD_COMPRESSION) {
    UINT32 size = 0, scratchSize = 0;
    status = decompress->GetInfo(decompress, const_cast<UINT8 *>(data), (UINT32)dataSize, &size, &scratchSize);
    if (EFI_ERROR(status)) return status;
    // A size of 0 still asks for one byte, so a null result can only mean that the allocation
    // failed.
    destination = AllocateZeroPool(size != 0 ? size : 1);
    VOID *scratch = AllocateZeroPool(scratchSize != 0 ? scratchSize : 1);
    if (destination == nullptr || scratch == nullptr) status = EFI_OUT_OF_RESOURCES;
    if (!EFI_ERROR(status)) {
      status = decompress->Decompress(decompress, const_cast<UINT8 *>(data), (UINT32)dataSize, destination, size,
                                      scratch, scratchSize);
    }
    FreeAndClear(&scratch);
    destinationSize = size;
  } else {
    if (dataSize <= sizeof(LZMA_STREAM_HEADER)) return EFI_INVALID_PARAMETER;
    const UINT64 declared = ReadAt<UINT64>(data, offsetof(LZMA_STREAM_HEADER, UncompressedSize));
    // The declared size comes from the image, so it is capped before it decides an allocation.
    if (declared > kMaxLzmaSectionSize) return EFI_OUT_OF_RESOURCES;
    destinationSize = (UINTN)declared;
    destination = AllocateZeroPool(destinationSize != 0 ? destinationSize : 1);
    VOID *scratch = AllocateZeroPool(kLzmaScratchSize);
    status = destination != nullptr && scratch != nullptr
                 ? LzmaDecompressBuffer(data, dataSize, destination, destinationSize, scratch, kLzmaScratchSize)
                 : EFI_OUT_OF_RESOURCES;
    FreeAndClear(&scratch);
  }
  // From here the walk's buffers own the block. When Keep refuses it, ownership stays here and the
  // error path frees it, so it has one owner at a time.
  if (!EFI_ERROR(status) && !W.Buffers.Keep(destination)) status = EFI_OUT_OF_RESOURCES;
  if (EFI_ERROR(status)) {
    FreeAndClear(&destination);
    return status;
  }
  status = WalkSections(W, (const UINT8 *)destination, destinationSize, Type, Out);
  // On success the block stays, because Out points into it or into something unpacked from it.
  if (EFI_ERROR(status)) W.Buffers.ReleaseTo(mark);
  return status;
}

// The definition GUIDs that name a section extraction. The image is outside input: the protocol
// found under any other GUID it names (the status code, a console) is not an extraction routine
// and must never be called as one.
constexpr EFI_GUID kExtractionKinds[] = {LZMA_CUSTOM_DECOMPRESS_GUID, LZMAF86_CUSTOM_DECOMPRESS_GUID,
                                         TIANO_CUSTOM_DECOMPRESS_GUID, BROTLI_CUSTOM_DECOMPRESS_GUID,
                                         EFI_CRC32_GUIDED_SECTION_EXTRACTION_GUID};

// Must be asked before LocateProtocol, since the GUID is taken from the image.
BOOLEAN IsExtractionKind(const EFI_GUID &Definition) {
  for (const EFI_GUID &kind : kExtractionKinds) {
    if (kind == Definition) return TRUE;
  }
  return FALSE;
}

// A GUID-defined section through the extraction protocol of its definition GUID. FALSE when
// it cannot be opened (the walk goes on with the next section).
BOOLEAN OpenGuided(Walk &W, const UINT8 *Section, UINTN Size, UINTN Header, EFI_SECTION_TYPE Type, Hit *Out,
                   EFI_STATUS *Result) {
  NestingLevel level(W);
  if (!level.Ok() || Size < Header + sizeof(EFI_GUID)) return FALSE;
  EFI_GUID definition = ReadAt<EFI_GUID>(Section, Header);
  EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *extraction = nullptr;
  if (!IsExtractionKind(definition) ||
      EFI_ERROR(gBS->LocateProtocol(&definition, nullptr, (VOID **)&extraction)) || extraction == nullptr) {
    return FALSE;
  }
  VOID *output = nullptr;
  UINTN outputSize = 0;
  UINT32 authentication = 0;
  // Output goes in as null, which makes the protocol allocate the buffer from pool; this code then
  // owns it.
  if (EFI_ERROR(extraction->ExtractSection(extraction, Section, &output, &outputSize, &authentication)) ||
      output == nullptr) {
    return FALSE;
  }
  const UINTN mark = W.Buffers.Mark();
  if (!W.Buffers.Keep(output)) {
    FreeAndClear(&output);
    *Result = EFI_OUT_OF_RESOURCES;
    // TRUE means that Result is final, here an error: the section was opened, so the walk must not
    // treat it as skipped.
    return TRUE;
  }
  *Result = WalkSections(W, (const UINT8 *)output, outputSize, Type, Out);
  if (EFI_ERROR(*Result)) W.Buffers.ReleaseTo(mark);
  return TRUE;
}

// Walks a run of sections in order, depth first, and reports the first one of the wanted type.
// Offset never passes Length, so Length - offset cannot wrap.
EFI_STATUS WalkSections(Walk &W, const UINT8 *Run, UINTN Length, EFI_SECTION_TYPE Type, Hit *Out) {
  UINTN offset = 0;
  while (Length - offset >= sizeof(UINT32)) {
    const UINT8 *section = Run + offset;
    // Four 0xFF bytes are erased space, which ends the run.
    if (ReadAt<UINT32>(section, 0) == 0xFFFFFFFFu) break;
    UINTN size = 0, header = 0;
    if (!SectionBounds(section, Length - offset, &size, &header)) break;
    const EFI_SECTION_TYPE sectionType = section[3];
    // The type is compared before anything is unpacked, so a search for a compression section
    // returns the section itself, not its contents.
    if (sectionType == Type) {
      *Out = {section, size};
      return EFI_SUCCESS;
    }
    if (sectionType == EFI_SECTION_GUID_DEFINED) {
      EFI_STATUS result = EFI_NOT_FOUND;
      // Once opened, a GUID-defined section decides the walk: its result is returned even when it
      // is EFI_NOT_FOUND, and later sections are not tried.
      if (OpenGuided(W, section, size, header, Type, Out, &result)) return result;
    } else if (sectionType == EFI_SECTION_COMPRESSION) {
      // Any failure in here, a lack of memory included, only moves the walk to the next section.
      if (!EFI_ERROR(OpenCompressed(W, section, size, Type, Out))) return EFI_SUCCESS;
    }
    // Sections start on 4-byte boundaries counted from Run: a size of 0x15 advances by 0x18. The
    // last section may lack its padding, and then the walk ends below.
    const UINTN next = (size + 3) & ~(UINTN)3;
    if (next > Length - offset) break;
    offset += next;
  }
  return EFI_NOT_FOUND;
}

// Size and header length of the file at Offset of a volume; FALSE when either is out of
// bounds. Large files follow the PI header: 32 bytes and the 64-bit extended size.
BOOLEAN FileBounds(const UINT8 *Volume, UINTN VolumeLength, UINTN Offset, UINT64 *Size, UINTN *Header) {
  // Offset must not exceed VolumeLength, or this subtraction would wrap.
  if (VolumeLength - Offset < sizeof(EFI_FFS_FILE_HEADER)) return FALSE;
  const UINT8 *file = Volume + Offset;
  UINT64 size = SectionSize24(file + offsetof(EFI_FFS_FILE_HEADER, Size));
  UINTN header = sizeof(EFI_FFS_FILE_HEADER);
  if (file[offsetof(EFI_FFS_FILE_HEADER, Attributes)] & FFS_ATTRIB_LARGE_FILE) {
    if (VolumeLength - Offset < sizeof(EFI_FFS_FILE_HEADER2)) return FALSE;
    size = ReadAt<UINT64>(file, offsetof(EFI_FFS_FILE_HEADER2, ExtendedSize));
    header = sizeof(EFI_FFS_FILE_HEADER2);
  }
  if (size < header || size > VolumeLength - Offset) return FALSE;
  *Size = size;
  *Header = header;
  return TRUE;
}

// The volume inside a firmware-volume image file, walked for Name.
EFI_STATUS SearchVolumeImageFile(Walk &W, const UINT8 *File, UINTN Size, UINTN Header, const EFI_GUID &Name,
                                 Hit *Out) {
  // Covers both the section walk and the walk of the volume it finds, so volumes nested in volumes
  // count against the limit.
  NestingLevel level(W);
  if (!level.Ok()) return EFI_NOT_FOUND;
  const UINTN mark = W.Buffers.Mark();
  Hit image;
  EFI_STATUS status = WalkSections(W, File + Header, Size - Header, EFI_SECTION_FIRMWARE_VOLUME_IMAGE, &image);
  if (!EFI_ERROR(status)) {
    UINTN sectionSize = 0, sectionHeader = 0;
    status = SectionBounds(image.Data, image.Size, &sectionSize, &sectionHeader)
                 ? WalkVolumes(W, image.Data + sectionHeader, sectionSize - sectionHeader, Name, Out)
                 : EFI_NOT_FOUND;
  }
  // The section walk may have succeeded and kept blocks before the file search failed; the mark
  // taken before it covers those too.
  if (EFI_ERROR(status)) W.Buffers.ReleaseTo(mark);
  return status;
}

// Walks the files of the volume at Volume (FvLength bytes, already bounded).
EFI_STATUS WalkFiles(Walk &W, const UINT8 *Volume, UINTN VolumeLength, const EFI_GUID &Name, Hit *Out) {
  const UINT16 headerLength = ReadAt<UINT16>(Volume, offsetof(EFI_FIRMWARE_VOLUME_HEADER, HeaderLength));
  const UINT16 extOffset = ReadAt<UINT16>(Volume, offsetof(EFI_FIRMWARE_VOLUME_HEADER, ExtHeaderOffset));
  // Only headers with a single block-map run are accepted; other volumes count as holding no
  // match.
  if (headerLength != EFI_FV_HEADER_LENGTH_ONE_BLOCK_RUN) return EFI_NOT_FOUND;
  UINT64 offset = headerLength;
  if (extOffset != 0) {
    if ((UINTN)extOffset + sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER) > VolumeLength) return EFI_NOT_FOUND;
    const UINT32 extSize = ReadAt<UINT32>(Volume, extOffset + offsetof(EFI_FIRMWARE_VOLUME_EXT_HEADER, ExtHeaderSize));
    // Files begin at the next 8-byte boundary after the extended header: offset 0x60 with size
    // 0x14 ends at 0x74, so the first file is at 0x78. A result beyond the volume just skips the
    // loop.
    offset = ((UINT64)extOffset + extSize + 7) & ~(UINT64)7;
  }
  while (offset < VolumeLength) {
    if (VolumeLength - offset < sizeof(EFI_FFS_FILE_HEADER)) break;
    const UINT8 *file = Volume + offset;
    // A state byte of 0xFF is erased space, so no file follows.
    if (file[offsetof(EFI_FFS_FILE_HEADER, State)] == 0xFF) break;
    UINT64 size = 0;
    UINTN header = 0;
    // Without a valid size the next file cannot be located, so this volume is given up.
    if (!FileBounds(Volume, VolumeLength, (UINTN)offset, &size, &header)) return EFI_NOT_FOUND;
    if (ReadAt<EFI_GUID>(file, 0) == Name) {
      *Out = {file, (UINTN)size};
      return EFI_SUCCESS;
    }
    if (file[offsetof(EFI_FFS_FILE_HEADER, Type)] == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE &&
        !EFI_ERROR(SearchVolumeImageFile(W, file, (UINTN)size, header, Name, Out))) {
      return EFI_SUCCESS;
    }
    // Files are 8-byte aligned within the volume. The size is at least a header long, so the
    // offset grows on each pass.
    offset += (size + 7) & ~(UINT64)7;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS WalkVolumes(Walk &W, const UINT8 *Buffer, UINTN Length, const EFI_GUID &Name, Hit *Out) {
  constexpr UINTN kHeaderBytes = sizeof(EFI_FIRMWARE_VOLUME_HEADER);
  UINTN offset = 0;
  // The first test guards the subtraction, since a scan step can carry offset past Length.
  while (offset < Length && Length - offset >= kHeaderBytes) {
    const UINT8 *volume = Buffer + offset;
    if (ReadAt<UINT32>(volume, offsetof(EFI_FIRMWARE_VOLUME_HEADER, Signature)) != EFI_FVH_SIGNATURE) {
      offset += kFirmwareVolumeScanStep;
      continue;
    }
    const UINT64 fvLength = ReadAt<UINT64>(volume, offsetof(EFI_FIRMWARE_VOLUME_HEADER, FvLength));
    // A signature with an impossible length ends the whole walk; the scan does not resume behind
    // it.
    if (fvLength < kHeaderBytes || fvLength > Length - offset) return EFI_NOT_FOUND;
    // An error inside one volume is dropped and the next volume is tried, so the caller sees
    // EFI_NOT_FOUND even if memory ran out.
    if (!EFI_ERROR(WalkFiles(W, volume, (UINTN)fvLength, Name, Out))) return EFI_SUCCESS;
    offset += (UINTN)fvLength;
  }
  return EFI_NOT_FOUND;
}

// Copies a hit into a new pool block for the caller.
EFI_STATUS HandOut(const Hit &Found, VOID **Out, UINTN *OutSize) {
  VOID *copy = AllocateZeroPool(Found.Size != 0 ? Found.Size : 1);
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(copy, Found.Data, Found.Size);
  *Out = copy;
  *OutSize = Found.Size;
  return EFI_SUCCESS;
}

EFI_STATUS FindSection(Walk &W, const UINT8 *Buffer, UINTN Length, const EFI_GUID *FileGuid, EFI_SECTION_TYPE Type,
                       Hit *Out) {
  // Without a file GUID the buffer itself is taken as a run of sections, starting at its first
  // byte.
  if (FileGuid == nullptr) return WalkSections(W, Buffer, Length, Type, Out);
  Hit file;
  EFI_STATUS status = WalkVolumes(W, Buffer, Length, *FileGuid, &file);
  if (EFI_ERROR(status)) return status;
  const EFI_FV_FILETYPE fileType = file.Data[offsetof(EFI_FFS_FILE_HEADER, Type)];
  // Raw and pad files hold no section run, so their bytes must not be parsed as one.
  if (fileType == EFI_FV_FILETYPE_RAW || fileType == EFI_FV_FILETYPE_FFS_PAD) return EFI_NOT_FOUND;
  UINT64 size = 0;
  UINTN header = 0;
  if (!FileBounds(file.Data, file.Size, 0, &size, &header)) return EFI_NOT_FOUND;
  return WalkSections(W, file.Data + header, (UINTN)size - header, Type, Out);
}

}  // namespace

EFI_STATUS FindFfsFileInImage(const VOID *Buffer, UINTN Length, const EFI_GUID *FileGuid, VOID **File,
                              UINTN *FileSize) {
  if (Buffer == nullptr || FileGuid == nullptr || File == nullptr || FileSize == nullptr) return EFI_INVALID_PARAMETER;
  *File = nullptr;
  *FileSize = 0;
  Walk walk;
  Hit hit;
  EFI_STATUS status = WalkVolumes(walk, (const UINT8 *)Buffer, Length, *FileGuid, &hit);
  if (!EFI_ERROR(status)) status = HandOut(hit, File, FileSize);
  // Only after HandOut, because the hit may lie inside a buffer freed here.
  walk.Buffers.ReleaseTo(0);
  return status;
}

// The block handed out begins with the section header and belongs to the caller, who frees it; on
// failure the outputs stay null and 0.
EFI_STATUS FindSectionInImage(const VOID *Buffer, UINTN Length, const EFI_GUID *FileGuid, EFI_SECTION_TYPE Type,
                              VOID **Section, UINTN *SectionSize) {
  if (Buffer == nullptr || Section == nullptr || SectionSize == nullptr) return EFI_INVALID_PARAMETER;
  *Section = nullptr;
  *SectionSize = 0;
  Walk walk;
  Hit hit;
  EFI_STATUS status = FindSection(walk, (const UINT8 *)Buffer, Length, FileGuid, Type, &hit);
  if (!EFI_ERROR(status)) status = HandOut(hit, Section, SectionSize);
  walk.Buffers.ReleaseTo(0);
  return status;
}

// Section must point at the header of a compression section, as its type byte is not tested. The
// search covers the unpacked contents, so Type names a section inside it.
EFI_STATUS ExtractCompressedSection(const VOID *Section, UINTN Size, EFI_SECTION_TYPE Type, VOID **Found,
                                    UINTN *FoundSize) {
  if (Section == nullptr || Found == nullptr || FoundSize == nullptr) return EFI_INVALID_PARAMETER;
  *Found = nullptr;
  *FoundSize = 0;
  Walk walk;
  Hit hit;
  EFI_STATUS status = OpenCompressed(walk, (const UINT8 *)Section, Size, Type, &hit);
  if (!EFI_ERROR(status)) status = HandOut(hit, Found, FoundSize);
  walk.Buffers.ReleaseTo(0);
  return status;
}

}  // namespace vexo
