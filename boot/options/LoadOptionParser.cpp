/*
 * Turns raw load-option bytes into a boot record, reading into local fields first so that a failed
 * read leaves the caller's record untouched, and recognises legacy entries by their device path.
 */
#include "boot/options/LoadOptionParser.h"

#include "lib/DevicePathLib.h"

namespace vexo {

bool IsBbsDevicePath(const EFI_DEVICE_PATH_PROTOCOL *path) {
  // The top bit of the type is ignored, so 0x85 matches BBS_DEVICE_PATH (0x05) as well.
  return path != nullptr && (path->Type & 0x7F) == BBS_DEVICE_PATH && path->SubType == BBS_BBS_DP;
}

bool BootOptionRecord::IsLegacy() const { return DevicePath.size() >= kEndDevicePathSize && IsBbsDevicePath(Path()); }

EFI_STATUS ParseLoadOption(const VOID *Data, UINTN Size, BootOptionRecord *Record) {
  if (Record == nullptr) return EFI_INVALID_PARAMETER;
  LoadOptionFields fields;
  const EFI_STATUS status = ReadLoadOption(Data, Size, &fields);
  if (EFI_ERROR(status)) return status;
  Record->Attributes = fields.Attributes;
  Record->Description = std::move(fields.Description);
  Record->DevicePath = std::move(fields.DevicePath);
  Record->OptionalData = std::move(fields.OptionalData);
  return EFI_SUCCESS;
}

}  // namespace vexo
