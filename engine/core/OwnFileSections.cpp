/*
 * Reads a section of the firmware file that an image was loaded from. ReadOwnFileSection goes from
 * the image handle to Loaded Image and from there to the firmware volume on its device handle.
 * FvFileNameOfPath then supplies the file's GUID from the image's file path, and the volume does
 * the read.
 */
#include "engine/core/OwnFileSections.h"

#include <uefi/LoadedImage.h>

#include <cstring>

#include "lib/DevicePathLib.h"

namespace vexo {

BOOLEAN FvFileNameOfPath(const EFI_DEVICE_PATH_PROTOCOL *Path, EFI_GUID *Name) {
  if (Path == nullptr || Name == nullptr) return FALSE;
  DevicePathCursor cursor(Path, kDevicePathSizeLimit);
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    // The length check protects the copy below: the GUID's 16 bytes follow the 4-byte node header,
    // so a shorter node is passed over.
    if (node->Type == MEDIA_DEVICE_PATH && node->SubType == MEDIA_PIWG_FW_FILE_DP &&
        DevicePathNodeLength(node) >= sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) {
      std::memcpy(Name, (const UINT8 *)node + 4, sizeof(EFI_GUID));
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS ReadOwnFileSection(EFI_BOOT_SERVICES *BootServices, EFI_HANDLE ImageHandle, EFI_SECTION_TYPE Type,
                              UINTN Instance, VOID **Section, UINTN *Size) {
  if (BootServices == nullptr || Section == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  VOID *interface = nullptr;
  EFI_STATUS status = BootServices->HandleProtocol(ImageHandle, const_cast<EFI_GUID *>(&EFI_LOADED_IMAGE_PROTOCOL_GUID),
                                                   &interface);
  if (EFI_ERROR(status)) return status;
  auto *image = static_cast<EFI_LOADED_IMAGE_PROTOCOL *>(interface);
  status = BootServices->HandleProtocol(image->DeviceHandle, const_cast<EFI_GUID *>(&EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID),
                                        &interface);
  if (EFI_ERROR(status)) return status;
  auto *volume = static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL *>(interface);
  EFI_GUID file;
  if (!FvFileNameOfPath(image->FilePath, &file)) return EFI_NOT_FOUND;
  *Section = nullptr;
  *Size = 0;
  UINT32 authentication = 0;
  // ReadSection allocates the pool block itself only when *Section is null; a leftover pointer
  // would be taken as the destination buffer, hence the clearing above.
  return volume->ReadSection(volume, &file, Type, Instance, Section, Size, &authentication);
}

}  // namespace vexo
