// LZMA in the firmware build: the data goes to the platform's own GUID-defined section extraction
// for the LZMA GUID (a board's firmware carries one to read its compressed volumes), wrapped in the
// section header that protocol reads. The host build decodes with liblzma instead.
#include <uefi/FirmwareSection.h>
#include <uefi/GuidedSectionExtraction.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "update/image/UpdateImages.h"

namespace vexo {

EFI_STATUS LzmaDecompressBuffer(const VOID *Source, UINTN SourceSize, VOID *Destination, UINTN DestinationSize,
                                VOID *, UINTN) {
  if (Source == nullptr || Destination == nullptr || SourceSize == 0) return EFI_INVALID_PARAMETER;
  constexpr UINTN kHeader = sizeof(EFI_GUID_DEFINED_SECTION);
  if (SourceSize > 0xFFFFFF - kHeader) return EFI_UNSUPPORTED;  // the 24-bit section size
  VOID *iface = nullptr;
  if (gBS == nullptr || EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&LZMA_CUSTOM_DECOMPRESS_GUID), nullptr,
                                                     &iface)) || iface == nullptr) {
    return EFI_UNSUPPORTED;
  }
  auto *extraction = static_cast<EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *>(iface);
  auto *section = static_cast<UINT8 *>(AllocateZeroPool(kHeader + SourceSize));
  if (section == nullptr) return EFI_OUT_OF_RESOURCES;
  EFI_GUID_DEFINED_SECTION header{};
  const UINT32 size = (UINT32)(kHeader + SourceSize);
  header.CommonHeader.Size[0] = (UINT8)size;
  header.CommonHeader.Size[1] = (UINT8)(size >> 8);
  header.CommonHeader.Size[2] = (UINT8)(size >> 16);
  header.CommonHeader.Type = EFI_SECTION_GUID_DEFINED;
  header.Info.SectionDefinitionGuid = LZMA_CUSTOM_DECOMPRESS_GUID;
  header.Info.DataOffset = (UINT16)kHeader;
  header.Info.Attributes = EFI_GUIDED_SECTION_PROCESSING_REQUIRED;
  std::memcpy(section, &header, kHeader);
  std::memcpy(section + kHeader, Source, SourceSize);
  VOID *output = nullptr;
  UINTN outputSize = 0;
  UINT32 authentication = 0;
  EFI_STATUS status = extraction->ExtractSection(extraction, section, &output, &outputSize, &authentication);
  FreeAndClear(&section);
  if (EFI_ERROR(status)) return status;
  // The extraction hands back the sections inside; the size must be what the header declared.
  if (outputSize != DestinationSize) status = EFI_INVALID_PARAMETER;
  else std::memcpy(Destination, output, outputSize);
  gBS->FreePool(output);
  return status;
}

}  // namespace vexo
