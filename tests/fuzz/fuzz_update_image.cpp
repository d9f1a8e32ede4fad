// Update images as they come from a USB stick or a download: the volume, file and section
// walks through GUID-defined and compressed sections, and the compression-section opener.
// The first byte picks the walk, the rest is the image.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzPlatform.h"
#include "Platform.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "platform/host/fv/SectionExtraction.h"
#include "update/image/UpdateImages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::fuzz::FuzzPlatform([](vexo::host::Platform &p) { vexo::host::InstallSectionExtraction(p); });
  if (size == 0) return 0;
  const UINT8 mode = data[0];
  const UINT8 *image = data + 1;
  const UINTN length = size - 1;
  VOID *found = nullptr;
  UINTN foundSize = 0;
  switch (mode % 4) {
    case 0:
      vexo::FindSectionInImage(image, length, &vexo::FLASH_DRIVER_FILE_GUID, EFI_SECTION_PE32, &found, &foundSize);
      break;
    case 1:
      vexo::FindSectionInImage(image, length, nullptr, (EFI_SECTION_TYPE)(mode >> 2), &found, &foundSize);
      break;
    case 2:
      vexo::FindFfsFileInImage(image, length, &vexo::FLASH_DRIVER_FILE_GUID, &found, &foundSize);
      break;
    default:
      vexo::ExtractCompressedSection(image, length, EFI_SECTION_PE32, &found, &foundSize);
      break;
  }
  vexo::FreeAndClear(&found);
  return 0;
}
