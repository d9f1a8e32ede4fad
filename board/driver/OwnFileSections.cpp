/*
 * Copies a section of a firmware-volume file into a vector through the volume's FV2 protocol. The
 * variant for an image's own file works out the volume handle and the file name from Loaded Image
 * and then calls the general one. Errors are passed on and leave the output vector unchanged.
 */
#include "board/driver/OwnFileSections.h"

#include <uefi/DevicePath.h>
#include <uefi/FirmwareVolume2.h>
#include <uefi/LoadedImage.h>

#include <cstring>

namespace vexo::board {

EFI_STATUS ReadFileSection(EFI_BOOT_SERVICES *bs, EFI_HANDLE fvHandle, const EFI_GUID &file, EFI_SECTION_TYPE type,
                           UINTN instance, std::vector<UINT8> *out) {
  EFI_GUID fvGuid = EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID;
  EFI_FIRMWARE_VOLUME2_PROTOCOL *fv = nullptr;
  EFI_STATUS status = bs->HandleProtocol(fvHandle, &fvGuid, (VOID **)&fv);
  if (EFI_ERROR(status)) return status;
  // Null asks ReadSection to allocate the buffer from pool, which is why it is freed after the
  // copy.
  VOID *buffer = nullptr;
  UINTN size = 0;
  UINT32 authentication = 0;
  status = fv->ReadSection(fv, &file, type, instance, &buffer, &size, &authentication);
  if (EFI_ERROR(status)) return status;
  out->assign((UINT8 *)buffer, (UINT8 *)buffer + size);
  bs->FreePool(buffer);
  return EFI_SUCCESS;
}

EFI_STATUS ReadOwnSection(EFI_BOOT_SERVICES *bs, EFI_HANDLE imageHandle, EFI_SECTION_TYPE type, UINTN instance,
                          std::vector<UINT8> *out) {
  EFI_GUID liGuid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  EFI_LOADED_IMAGE_PROTOCOL *loaded = nullptr;
  EFI_STATUS status = bs->HandleProtocol(imageHandle, &liGuid, (VOID **)&loaded);
  if (EFI_ERROR(status)) return status;
  const EFI_DEVICE_PATH_PROTOCOL *node = loaded->FilePath;
  // The first node must be a firmware file node of exactly the expected length; an image loaded
  // from a disk file, for example, ends here.
  if (node == nullptr || node->Type != MEDIA_DEVICE_PATH || node->SubType != MEDIA_PIWG_FW_FILE_DP ||
      DevicePathNodeLength(node) != sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) {
    return EFI_NOT_FOUND;
  }
  EFI_GUID fileName;
  // The name follows the node header directly and is copied because device path nodes may be
  // unaligned.
  std::memcpy(&fileName, reinterpret_cast<const UINT8 *>(node) + sizeof(EFI_DEVICE_PATH_PROTOCOL), sizeof(fileName));
  return ReadFileSection(bs, loaded->DeviceHandle, fileName, type, instance, out);
}

}  // namespace vexo::board
