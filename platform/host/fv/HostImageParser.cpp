/*
 * Accepts a PE32+ image for X64 with one of three EFI subsystems and takes its entry name from the
 * first marker section. ReadPeHeaders settles the headers first, because the section walk relies
 * on its table offset and section count. The result is written only on success.
 */
#include "platform/host/fv/HostImageParser.h"

#include "lib/ByteReader.h"
#include "platform/host/fv/HostImageFormat.h"
#include "platform/host/fv/PeHeaders.h"

#include <cstring>

namespace vexo::host {

EFI_STATUS ParseHostImage(std::span<const UINT8> image, HostImageInfo *out) {
  PeHeaders headers;
  if (!ReadPeHeaders(image, &headers)) return EFI_LOAD_ERROR;
  const EFI_IMAGE_OPTIONAL_HEADER64 &optional = headers.optional;
  if (headers.file.Machine != IMAGE_FILE_MACHINE_X64) return EFI_UNSUPPORTED;
  if (optional.Subsystem != EFI_IMAGE_SUBSYSTEM_EFI_APPLICATION &&
      optional.Subsystem != EFI_IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER &&
      optional.Subsystem != EFI_IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER) {
    return EFI_UNSUPPORTED;
  }
  ByteReader reader(image.data(), image.size());
  if (!reader.Seek(headers.sectionTableOffset)) return EFI_LOAD_ERROR;

  for (UINT16 i = 0; i < headers.file.NumberOfSections; ++i) {
    EFI_IMAGE_SECTION_HEADER section;
    if (!reader.Read(&section)) return EFI_LOAD_ERROR;
    // The sum is taken in 64 bits: in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass. The
    // read below relies on this bound.
    if ((UINT64)section.PointerToRawData + section.SizeOfRawData > image.size()) return EFI_LOAD_ERROR;
    if (std::memcmp(section.Name, kHostImageMarkerSection, sizeof(section.Name)) != 0) continue;
    const UINT8 *raw = image.data() + section.PointerToRawData;
    // Leaves room for the longest name plus its NUL; a name without a NUL in that range, or an
    // empty one, is unsupported.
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
