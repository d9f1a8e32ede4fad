#include "platform/host/fv/HostImageParser.h"

#include "lib/ByteReader.h"
#include "platform/host/fv/HostImageFormat.h"

#include <uefi/PeImage.h>

#include <cstring>

namespace vexo::host {
namespace {

constexpr UINT16 kMaxSections = 96;
// The optional header up to and including NumberOfRvaAndSizes.
constexpr UINT16 kMinOptionalHeader = offsetof(EFI_IMAGE_OPTIONAL_HEADER64, DataDirectory);

}  // namespace

EFI_STATUS ParseHostImage(std::span<const UINT8> image, HostImageInfo *out) {
  ByteReader reader(image.data(), image.size());
  EFI_IMAGE_DOS_HEADER dos;
  if (!reader.Read(&dos) || dos.e_magic != EFI_IMAGE_DOS_SIGNATURE) return EFI_LOAD_ERROR;
  UINT32 signature;
  EFI_IMAGE_FILE_HEADER file;
  if (!reader.Seek(dos.e_lfanew) || !reader.Read(&signature) || signature != EFI_IMAGE_NT_SIGNATURE ||
      !reader.Read(&file)) {
    return EFI_LOAD_ERROR;
  }
  if (file.SizeOfOptionalHeader < kMinOptionalHeader || file.NumberOfSections == 0 ||
      file.NumberOfSections > kMaxSections) {
    return EFI_LOAD_ERROR;
  }
  UINTN optionalStart = reader.Offset();
  EFI_IMAGE_OPTIONAL_HEADER64 optional{};
  if (reader.Remaining() < file.SizeOfOptionalHeader) return EFI_LOAD_ERROR;
  std::memcpy(&optional, reader.Current(), std::min<UINTN>(sizeof(optional), file.SizeOfOptionalHeader));
  if (optional.Magic != EFI_IMAGE_NT_OPTIONAL_HDR64_MAGIC) return EFI_LOAD_ERROR;
  if (file.Machine != IMAGE_FILE_MACHINE_X64) return EFI_UNSUPPORTED;
  if (optional.Subsystem != EFI_IMAGE_SUBSYSTEM_EFI_APPLICATION &&
      optional.Subsystem != EFI_IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER &&
      optional.Subsystem != EFI_IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER) {
    return EFI_UNSUPPORTED;
  }
  if (!reader.Seek(optionalStart + file.SizeOfOptionalHeader)) return EFI_LOAD_ERROR;

  for (UINT16 i = 0; i < file.NumberOfSections; ++i) {
    EFI_IMAGE_SECTION_HEADER section;
    if (!reader.Read(&section)) return EFI_LOAD_ERROR;
    if ((UINT64)section.PointerToRawData + section.SizeOfRawData > image.size()) return EFI_LOAD_ERROR;
    if (std::memcmp(section.Name, kHostImageMarkerSection, sizeof(section.Name)) != 0) continue;
    const UINT8 *raw = image.data() + section.PointerToRawData;
    UINTN limit = std::min<UINTN>(section.SizeOfRawData, kHostEntryNameMax + 1);
    const void *nul = std::memchr(raw, 0, limit);
    if (nul == nullptr || nul == raw) return EFI_UNSUPPORTED;
    out->entryName.assign((const char *)raw, (const UINT8 *)nul - raw);
    out->subsystem = optional.Subsystem;
    out->sizeOfImage = optional.SizeOfImage;
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

}  // namespace vexo::host
