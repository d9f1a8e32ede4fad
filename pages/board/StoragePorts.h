// The storage-port list: seven records (SATA6G_1 to SATA6G_6 and M.2) built once per start of
// the graphical setup from the Disk Info handles, each naming its drive's model and size.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::pages {

inline constexpr UINTN kStoragePortCount = 7;
inline constexpr UINTN kStoragePortTextChars = 128;
inline constexpr UINTN kM2PortIndex = 6;

struct StoragePortRecord {
  UINT8 Reserved[80];
  CHAR16 Text[kStoragePortTextChars];  // NUL-terminated
};
static_assert(sizeof(StoragePortRecord) == 336);
static_assert(offsetof(StoragePortRecord, Text) == 80);

// Builds gBoardInfo.StoragePortList afresh (the old list is freed).
EFI_STATUS BuildStorageDeviceList();
// True for a SATA or NVM controller of an add-on card (not one of the chipset's own functions).
BOOLEAN IsAddOnStorageController(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);

}  // namespace vexo::pages
