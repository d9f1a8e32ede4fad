/*
 * Publishes a firmware volume image held in memory as firmware protocols that other code can call.
 * InstallFirmwareVolume moves the bytes into a FirmwareVolume, parses them into a view, fills two
 * function tables and installs them with a device path on one new handle. Each table sits in a
 * struct that also holds an owner pointer, and the protocol functions use it to get from This back
 * to the volume. File and section reads walk the view, which points into the same bytes that block
 * writes and erases change, so later reads see those changes. The view's attributes and geometry
 * are taken once, at install.
 */
#include "platform/host/fv/FirmwareVolumeProtocols.h"

#include "platform/host/fv/FvParser.h"
#include "platform/host/fv/LzmaSections.h"
#include "platform/host/fv/SectionExtraction.h"

#include <uefi/FirmwareVolume2.h>
#include <uefi/FirmwareVolumeBlock.h>
#include <uefi/GuidedSectionExtraction.h>

#include <bit>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace vexo::host {
namespace {

class FirmwareVolume;

// protocol must stay the first member: From casts the protocol pointer a caller passes straight to
// the enclosing struct to reach owner. FvbInstance relies on the same layout.
struct Fv2Instance {
  EFI_FIRMWARE_VOLUME2_PROTOCOL protocol;
  FirmwareVolume *owner;
};
struct FvbInstance {
  EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL protocol;
  FirmwareVolume *owner;
};

#pragma pack(push, 1)
// The node is copied byte for byte into a device path, so its layout is fixed: 4 bytes of header,
// 4 of memory type and two 8-byte addresses make the 24 asserted below.
struct MemMapDevicePath {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT32 MemoryType;
  EFI_PHYSICAL_ADDRESS StartingAddress;
  EFI_PHYSICAL_ADDRESS EndingAddress;
};
static_assert(sizeof(MemMapDevicePath) == 24);
#pragma pack(pop)

class FirmwareVolume {
 public:
  // Owns the image. The view, the address given out by FvbGetPhysicalAddress and the memory-mapped
  // path node all refer to this buffer, so it must not be resized or replaced after parsing.
  std::vector<UINT8> bytes;
  // Filled once from the headers. Overwriting the volume header through FvbWrite changes the bytes
  // but not the attributes or block counts kept here.
  FvView view;
  Fv2Instance fv2{};
  FvbInstance fvb{};
  // This buffer itself is the installed device path interface, so it has to stay in place as long
  // as the handle carries it.
  std::vector<UINT8> devicePath;
  // Set only after all three interfaces are installed.
  EFI_HANDLE handle = nullptr;

  static FirmwareVolume *From(const EFI_FIRMWARE_VOLUME2_PROTOCOL *p) {
    return p ? reinterpret_cast<const Fv2Instance *>(p)->owner : nullptr;
  }
  static FirmwareVolume *From(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *p) {
    return p ? reinterpret_cast<const FvbInstance *>(p)->owner : nullptr;
  }
};

// The volumes of one platform; they live as long as the boot.
struct FirmwareVolumes {
  // Held by pointer so that growing the vector does not move a volume; the installed tables and
  // their owner pointers depend on fixed addresses.
  std::vector<std::unique_ptr<FirmwareVolume>> volumes;
};

// Extraction of GUID-defined sections goes through the protocol installed for the GUID, so
// extractors that host code adds are used too.
SectionCodecs PlatformSectionCodecs() {
  SectionCodecs codecs;
  codecs.decompress = DecompressSectionData;
  codecs.extractGuided = [](const EFI_GUID &definition, ByteView section, std::vector<UINT8> *out, UINT32 *auth) {
    EFI_BOOT_SERVICES *bs = Platform::Current()->BootServices();
    EFI_GUID guid = definition;
    EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *extractor = nullptr;
    EFI_STATUS status = bs->LocateProtocol(&guid, nullptr, (VOID **)&extractor);
    // With no extractor for the GUID this error makes the section walk pass over the section and
    // go on with the next one.
    if (EFI_ERROR(status)) return status;
    VOID *buffer = nullptr;
    UINTN size = 0;
    status = extractor->ExtractSection(extractor, section.data(), &buffer, &size, auth);
    if (EFI_ERROR(status)) return status;
    // The extractor hands over a pool buffer that the caller must free, so the content is copied
    // out first and the buffer released after.
    out->assign((const UINT8 *)buffer, (const UINT8 *)buffer + size);
    bs->FreePool(buffer);
    return EFI_SUCCESS;
  };
  return codecs;
}

// Hands Data to a caller under the FV2 buffer rules: *Buffer NULL gets a pool copy, a given
// buffer gets as much as fits (EFI_WARN_BUFFER_TOO_SMALL when cut; *BufferSize is what was written).
EFI_STATUS ReturnBuffer(ByteView data, VOID **buffer, UINTN *bufferSize) {
  if (*buffer == nullptr) {
    // Empty data still allocates one byte, so the caller gets a real pool pointer to free, with a
    // reported size of 0.
    EFI_STATUS status = Platform::Current()->BootServices()->AllocatePool(EfiBootServicesData,
                                                                         data.empty() ? 1 : data.size(), buffer);
    if (EFI_ERROR(status)) return status;
    std::memcpy(*buffer, data.data(), data.size());
    *bufferSize = data.size();
    return EFI_SUCCESS;
  }
  // With 100 bytes of data and a 64-byte buffer, 64 bytes are copied, the size becomes 64 and the
  // result is a warning, which EFI_ERROR does not treat as a failure.
  UINTN n = std::min<UINTN>(*bufferSize, data.size());
  std::memcpy(*buffer, data.data(), n);
  *bufferSize = n;
  return n < data.size() ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

// The low bits of the result hold the alignment as a power of two, and the flags are added above
// them. A data alignment of 16 gives 4, one of 4096 gives 12.
EFI_FV_FILE_ATTRIBUTES FileAttributesOf(const FirmwareVolume &fv, const FfsFileView &file) {
  EFI_FV_FILE_ATTRIBUTES attributes = (EFI_FV_FILE_ATTRIBUTES)std::countr_zero(FfsDataAlignment(file.attributes));
  if (file.attributes & FFS_ATTRIB_FIXED) attributes |= EFI_FV_FILE_ATTRIB_FIXED;
  // Memory mapping is a property of the volume, so every file reports the same answer.
  if (fv.view.attributes & EFI_FVB2_MEMORY_MAPPED) attributes |= EFI_FV_FILE_ATTRIB_MEMORY_MAPPED;
  return attributes;
}

// ---- Firmware Volume 2 ----

EFI_STATUS EFIAPI FvGetVolumeAttributes(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, EFI_FV_ATTRIBUTES *FvAttributes) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || FvAttributes == nullptr) return EFI_INVALID_PARAMETER;
  // Read side and alignment as the volume declares; this host volume is not writable.
  constexpr EFI_FV_ATTRIBUTES kKept = EFI_FV2_READ_DISABLE_CAP | EFI_FV2_READ_ENABLE_CAP | EFI_FV2_READ_STATUS |
                                      EFI_FV2_LOCK_CAP | EFI_FV2_LOCK_STATUS | EFI_FV2_ALIGNMENT;
  *FvAttributes = (fv->view.attributes & kKept) | EFI_FV2_WRITE_DISABLE_CAP;
  return EFI_SUCCESS;
}

// The attributes cannot be changed here, so a valid request is refused and *FvAttributes is left
// as the caller passed it.
EFI_STATUS EFIAPI FvSetVolumeAttributes(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, EFI_FV_ATTRIBUTES *FvAttributes) {
  return FvAttributes == nullptr ? EFI_INVALID_PARAMETER : EFI_ACCESS_DENIED;
}

EFI_STATUS EFIAPI FvReadFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *NameGuid, VOID **Buffer,
                             UINTN *BufferSize, EFI_FV_FILETYPE *FoundType, EFI_FV_FILE_ATTRIBUTES *FileAttributes,
                             UINT32 *AuthenticationStatus) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || NameGuid == nullptr || BufferSize == nullptr || FoundType == nullptr ||
      FileAttributes == nullptr || AuthenticationStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  FfsFileView file;
  // Pad files are not found by name, and a damaged file header met during the search is also
  // reported as not found.
  if (FindFfsFile(fv->view, *NameGuid, &file) != EFI_SUCCESS) return EFI_NOT_FOUND;
  *FoundType = file.type;
  *FileAttributes = FileAttributesOf(*fv, file);
  *AuthenticationStatus = 0;
  // A null Buffer asks only for size, type and attributes. This differs from a null *Buffer, for
  // which ReturnBuffer allocates the copy.
  if (Buffer == nullptr) {
    *BufferSize = file.data.size();
    return EFI_SUCCESS;
  }
  return ReturnBuffer(file.data, Buffer, BufferSize);
}

EFI_STATUS EFIAPI FvReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *NameGuid,
                                EFI_SECTION_TYPE SectionType, UINTN SectionInstance, VOID **Buffer,
                                UINTN *BufferSize, UINT32 *AuthenticationStatus) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || NameGuid == nullptr || Buffer == nullptr || BufferSize == nullptr ||
      AuthenticationStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  FfsFileView file;
  if (FindFfsFile(fv->view, *NameGuid, &file) != EFI_SUCCESS) return EFI_NOT_FOUND;
  if (file.type == EFI_FV_FILETYPE_RAW) return EFI_NOT_FOUND;  // raw files hold no sections
  // The hit owns a copy of the content, because the section may come from a decompressed buffer
  // that is gone once FindSection returns.
  SectionHit hit;
  EFI_STATUS status = FindSection(file.data, SectionType, SectionInstance, PlatformSectionCodecs(), &hit);
  // Too few instances, a damaged run and a section that cannot be opened all look the same to the
  // caller.
  if (EFI_ERROR(status)) return EFI_NOT_FOUND;
  *AuthenticationStatus = hit.authenticationStatus;
  return ReturnBuffer(hit.content, Buffer, BufferSize);
}

// Refuses before looking at any argument, so even a null This gets the write-protected status.
EFI_STATUS EFIAPI FvWriteFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, UINT32 NumberOfFiles,
                              EFI_FV_WRITE_POLICY WritePolicy, EFI_FV_WRITE_FILE_DATA *FileData) {
  return EFI_WRITE_PROTECTED;
}

// Key holds the walk position between calls and must be zero for the first one. FileType is both
// filter and result: it is overwritten with the type found, so a caller that wants all types has
// to set it back to EFI_FV_FILETYPE_ALL before each call.
EFI_STATUS EFIAPI FvGetNextFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, VOID *Key, EFI_FV_FILETYPE *FileType,
                                EFI_GUID *NameGuid, EFI_FV_FILE_ATTRIBUTES *Attributes, UINTN *Size) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || Key == nullptr || FileType == nullptr || NameGuid == nullptr || Attributes == nullptr ||
      Size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN cursor;
  // Key is untyped caller memory, so the cursor is copied in and out rather than accessed through
  // a cast that would assume alignment.
  std::memcpy(&cursor, Key, sizeof(cursor));
  FfsFileView file;
  while (NextFfsFile(fv->view, &cursor, &file) == EFI_SUCCESS) {
    // Padding is hidden even when the caller asks for all types or for the pad type itself.
    if (file.type == EFI_FV_FILETYPE_FFS_PAD) continue;
    if (*FileType != EFI_FV_FILETYPE_ALL && file.type != *FileType) continue;
    // Key moves only when a file is returned; at the end of the walk it keeps its value, so asking
    // again gives the same answer.
    std::memcpy(Key, &cursor, sizeof(cursor));
    *FileType = file.type;
    *NameGuid = file.name;
    *Attributes = FileAttributesOf(*fv, file);
    *Size = file.data.size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI FvGetInfo(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *InformationType,
                            UINTN *BufferSize, VOID *Buffer) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FvSetInfo(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *InformationType,
                            UINTN BufferSize, const VOID *Buffer) {
  return EFI_UNSUPPORTED;
}

// ---- Firmware Volume Block 2 ----

EFI_STATUS EFIAPI FvbGetAttributes(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *This, EFI_FVB_ATTRIBUTES_2 *Attributes) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  // Returns the declared attributes unmasked, unlike FvGetVolumeAttributes, which drops the write
  // side.
  if (fv == nullptr || Attributes == nullptr) return EFI_INVALID_PARAMETER;
  *Attributes = fv->view.attributes;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FvbSetAttributes(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *This, EFI_FVB_ATTRIBUTES_2 *Attributes) {
  return Attributes == nullptr ? EFI_INVALID_PARAMETER : EFI_ACCESS_DENIED;
}

// The address is that of the host buffer, so a caller that goes through it directly sees the same
// bytes as FvbRead.
EFI_STATUS EFIAPI FvbGetPhysicalAddress(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *This, EFI_PHYSICAL_ADDRESS *Address) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || Address == nullptr) return EFI_INVALID_PARAMETER;
  *Address = (EFI_PHYSICAL_ADDRESS)(UINTN)fv->bytes.data();
  return EFI_SUCCESS;
}

// The volume has one block size throughout, so the count runs from Lba to the end: with 16 blocks,
// Lba 4 reports 12.
EFI_STATUS EFIAPI FvbGetBlockSize(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *This, EFI_LBA Lba, UINTN *BlockSize,
                                  UINTN *NumberOfBlocks) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || BlockSize == nullptr || NumberOfBlocks == nullptr) return EFI_INVALID_PARAMETER;
  if (Lba >= fv->view.numBlocks) return EFI_INVALID_PARAMETER;
  *BlockSize = fv->view.blockSize;
  *NumberOfBlocks = fv->view.numBlocks - Lba;
  return EFI_SUCCESS;
}

// Bytes from (Lba, Offset) up to the block's end; false when the start is outside the volume.
bool BlockRange(const FirmwareVolume &fv, EFI_LBA lba, UINTN offset, UINTN *start, UINTN *room) {
  // With 4096-byte blocks, LBA 2 and offset 100 give start 8292 and room 3996. Parsing has checked
  // that the blocks cover the volume exactly, so start plus room stays inside the bytes.
  if (lba >= fv.view.numBlocks || offset >= fv.view.blockSize) return false;
  *start = (UINTN)lba * fv.view.blockSize + offset;
  *room = fv.view.blockSize - offset;
  return true;
}

EFI_STATUS EFIAPI FvbRead(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *This, EFI_LBA Lba, UINTN Offset, UINTN *NumBytes,
                          UINT8 *Buffer) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || NumBytes == nullptr || Buffer == nullptr) return EFI_INVALID_PARAMETER;
  UINTN start, room;
  if (!BlockRange(*fv, Lba, Offset, &start, &room)) {
    *NumBytes = 0;
    return EFI_BAD_BUFFER_SIZE;
  }
  // A transfer stops at the block's end. Asking for 200 bytes at offset 4000 of a 4096-byte block
  // copies 96, sets *NumBytes to 96 and returns EFI_BAD_BUFFER_SIZE, so callers split longer reads
  // by block.
  UINTN n = std::min(*NumBytes, room);
  std::memcpy(Buffer, fv->bytes.data() + start, n);
  bool cut = n < *NumBytes;
  *NumBytes = n;
  return cut ? EFI_BAD_BUFFER_SIZE : EFI_SUCCESS;
}

// Bounds and short transfers work as in FvbRead. Bytes are simply replaced, so no erase is needed
// before writing.
EFI_STATUS EFIAPI FvbWrite(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *This, EFI_LBA Lba, UINTN Offset,
                           UINTN *NumBytes, UINT8 *Buffer) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr || NumBytes == nullptr || Buffer == nullptr) return EFI_INVALID_PARAMETER;
  // The check uses the attributes read from the volume header at install.
  if (!(fv->view.attributes & EFI_FVB2_WRITE_STATUS)) return EFI_ACCESS_DENIED;
  UINTN start, room;
  if (!BlockRange(*fv, Lba, Offset, &start, &room)) {
    *NumBytes = 0;
    return EFI_BAD_BUFFER_SIZE;
  }
  UINTN n = std::min(*NumBytes, room);
  std::memcpy(fv->bytes.data() + start, Buffer, n);
  bool cut = n < *NumBytes;
  *NumBytes = n;
  return cut ? EFI_BAD_BUFFER_SIZE : EFI_SUCCESS;
}

// (LBA, count) pairs up to EFI_LBA_LIST_TERMINATOR; every range is checked before any erase.
EFI_STATUS EFIAPI FvbEraseBlocks(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *This, ...) {
  FirmwareVolume *fv = FirmwareVolume::From(This);
  if (fv == nullptr) return EFI_INVALID_PARAMETER;
  if (!(fv->view.attributes & EFI_FVB2_WRITE_STATUS)) return EFI_ACCESS_DENIED;
  constexpr int kMaxRanges = 64;
  // Ranges are collected first because a variable argument list is consumed as it is read; the
  // erase loop needs them again after the last check.
  std::pair<EFI_LBA, UINTN> ranges[kMaxRanges];
  int count = 0;
  // EFIAPI functions use the Microsoft calling convention on x64, so their arguments must be read
  // with the matching va_list type.
  __builtin_ms_va_list args;
  __builtin_ms_va_start(args, This);
  for (;;) {
    EFI_LBA lba = __builtin_va_arg(args, EFI_LBA);
    // The terminator stands alone with no count after it, so it must be tested before the count is
    // fetched.
    if (lba == EFI_LBA_LIST_TERMINATOR) break;
    UINTN blocks = __builtin_va_arg(args, UINTN);
    // Testing lba first keeps the subtraction from wrapping, and subtracting avoids an overflow in
    // lba + blocks. With 16 blocks, LBA 14 and count 3 fail because only 2 remain.
    if (count == kMaxRanges || blocks == 0 || lba >= fv->view.numBlocks || blocks > fv->view.numBlocks - lba) {
      __builtin_ms_va_end(args);
      return EFI_INVALID_PARAMETER;
    }
    ranges[count++] = {lba, blocks};
  }
  __builtin_ms_va_end(args);
  // Erased flash reads as all ones or all zeros depending on the volume's polarity, and
  // NextFfsFile uses the same value to recognise free space.
  const UINT8 erase = fv->view.erasePolarity ? 0xFF : 0x00;
  for (int i = 0; i < count; ++i) {
    std::memset(fv->bytes.data() + ranges[i].first * fv->view.blockSize, erase, ranges[i].second * fv->view.blockSize);
  }
  return EFI_SUCCESS;
}

// The memory-mapped form stores the buffer's address, so the bytes must already be in their final
// place and parsed when this is called.
std::vector<UINT8> VolumeDevicePath(const FirmwareVolume &fv) {
  std::vector<UINT8> path;
  auto append = [&path](const void *node, UINTN size) {
    path.insert(path.end(), (const UINT8 *)node, (const UINT8 *)node + size);
  };
  if (fv.view.name) {
    MEDIA_FW_VOL_DEVICE_PATH node{{MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, {}}, *fv.view.name};
    // The initializer leaves the length bytes zero; without this a reader could not step from this
    // node to the next.
    SetDevicePathNodeLength(&node.Header, sizeof(node));
    append(&node, sizeof(node));
  } else {
    // The ending address is inclusive, hence the 1 subtracted.
    MemMapDevicePath node{{HARDWARE_DEVICE_PATH, HW_MEMMAP_DP, {}}, EfiMemoryMappedIO,
                          (EFI_PHYSICAL_ADDRESS)(UINTN)fv.bytes.data(),
                          (EFI_PHYSICAL_ADDRESS)(UINTN)fv.bytes.data() + fv.bytes.size() - 1};
    SetDevicePathNodeLength(&node.Header, sizeof(node));
    append(&node, sizeof(node));
  }
  EFI_DEVICE_PATH_PROTOCOL end{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {4, 0}};
  append(&end, sizeof(end));
  return path;
}

}  // namespace

EFI_STATUS InstallFirmwareVolume(Platform &platform, std::vector<UINT8> bytes, EFI_HANDLE *fvHandle) {
  if (fvHandle == nullptr) return EFI_INVALID_PARAMETER;
  *fvHandle = nullptr;
  EFI_STATUS status = InstallSectionExtraction(platform);
  if (EFI_ERROR(status)) return status;

  auto fv = std::make_unique<FirmwareVolume>();
  // The bytes move to their final owner before parsing, because the view keeps pointers into this
  // buffer.
  fv->bytes = std::move(bytes);
  status = ParseFirmwareVolume(fv->bytes, &fv->view);
  if (EFI_ERROR(status)) return status;
  // The sizeof(UINTN) entry tells callers how large a key to provide and must match the cursor
  // type in FvGetNextFile.
  fv->fv2 = {{FvGetVolumeAttributes, FvSetVolumeAttributes, FvReadFile, FvReadSection, FvWriteFile, FvGetNextFile,
              sizeof(UINTN), nullptr, FvGetInfo, FvSetInfo},
             fv.get()};
  fv->fvb = {{FvbGetAttributes, FvbSetAttributes, FvbGetPhysicalAddress, FvbGetBlockSize, FvbRead, FvbWrite,
              FvbEraseBlocks, nullptr},
             fv.get()};
  fv->devicePath = VolumeDevicePath(*fv);

  EFI_BOOT_SERVICES *bs = platform.BootServices();
  EFI_GUID fv2Guid = EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID;
  EFI_GUID fvbGuid = EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL_GUID;
  EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_HANDLE handle = nullptr;
  // The null handle makes this first call create one, and the next two add to it. FV2 goes last,
  // so code that reacts to it finds the path and the block protocol in place.
  status = bs->InstallProtocolInterface(&handle, &pathGuid, EFI_NATIVE_INTERFACE, fv->devicePath.data());
  if (EFI_ERROR(status)) return status;
  status = bs->InstallProtocolInterface(&handle, &fvbGuid, EFI_NATIVE_INTERFACE, &fv->fvb.protocol);
  if (!EFI_ERROR(status)) status = bs->InstallProtocolInterface(&handle, &fv2Guid, EFI_NATIVE_INTERFACE, &fv->fv2.protocol);
  if (EFI_ERROR(status)) {
    // The interfaces must come off before returning, because fv is still owned locally and its
    // memory goes away here.
    bs->UninstallProtocolInterface(handle, &fvbGuid, &fv->fvb.protocol);
    bs->UninstallProtocolInterface(handle, &pathGuid, fv->devicePath.data());
    return status;
  }
  fv->handle = handle;
  FirmwareVolumes *registry = platform.Find<FirmwareVolumes>();
  // The registry is created with the first volume and then reused. From here on it owns the
  // volume, while earlier returns free it.
  if (registry == nullptr) registry = &platform.Attach(std::make_unique<FirmwareVolumes>());
  registry->volumes.push_back(std::move(fv));
  *fvHandle = handle;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
