// One load option of the boot or driver list, parsed from its Boot#### or Driver#### variable,
// and the legacy (BBS) device records a legacy boot option carries. In-memory records only:
// the stored form is the variable's EFI_LOAD_OPTION.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/LoadOption.h>

#include <string>
#include <vector>

namespace vexo {

// One BBS device of a legacy option's "LegacyDevOrder" group, in group order.
struct LegacyDeviceRecord {
  UINT16 BbsIndex = 0;
  std::u16string Name;
};

struct BootOptionRecord {
  UINT16 OptionNumber = 0;
  UINT32 Attributes = 0;
  std::u16string Description;
  std::vector<UINT8> DevicePath;    // the file path list; empty when it was not a valid path
  std::vector<UINT8> OptionalData;  // everything behind the file path list
  UINT64 LegacyGroupOffset = 0;     // byte offset of the option's group in "LegacyDevOrder"
  UINT16 LegacyDeviceCount = 0;
  std::vector<LegacyDeviceRecord> LegacyDevices;

  bool IsActive() const { return (Attributes & LOAD_OPTION_ACTIVE) != 0; }
  bool IsHidden() const { return (Attributes & LOAD_OPTION_HIDDEN) != 0; }
  // A path that begins with a BBS node (type compared without its top bit).
  bool IsLegacy() const;
  const EFI_DEVICE_PATH_PROTOCOL *Path() const {
    return DevicePath.empty() ? nullptr : reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(DevicePath.data());
  }
  // Boot-menu entries the option contributes: its devices for a legacy option, else one.
  UINT16 MenuEntryCount() const { return IsLegacy() ? LegacyDeviceCount : 1; }
};

// True when the path's first node is a BBS node (type 5 with its top bit masked, subtype 1).
bool IsBbsDevicePath(const EFI_DEVICE_PATH_PROTOCOL *path);

}  // namespace vexo
