/*
 * Sorts a boot option into an icon class by its device path alone. The lookup by number only finds
 * the record and passes its path on, so a missing option and an unrecognised path both end as
 * Other.
 */
#include "pages/start/BootOptionKind.h"

#include <cstring>

#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionRecord.h"
#include "lib/DevicePathLib.h"

namespace vexo::pages {
namespace {

constexpr UINT8 kMediaType = 4, kCdRomSubType = 2;
constexpr UINTN kBbsDeviceTypeOffset = 4;
constexpr UINT16 kBbsFloppy = 1, kBbsCdRom = 3, kBbsUsb = 5;

}  // namespace

BootOptionKind BootOptionKindOfPath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  if (Path == nullptr) return BootOptionKind::Other;
  if (IsBbsDevicePath(Path)) {
    const UINT16 length = (UINT16)(Path->Length[0] | (Path->Length[1] << 8));
    // The type fills bytes 4 and 5, so a node shorter than 6 bytes does not hold it.
    if (length < kBbsDeviceTypeOffset + sizeof(UINT16)) return BootOptionKind::Other;
    UINT16 type = 0;
    std::memcpy(&type, reinterpret_cast<const UINT8 *>(Path) + kBbsDeviceTypeOffset, sizeof(type));
    switch (type) {
      case kBbsFloppy: return BootOptionKind::Floppy;
      case kBbsCdRom: return BootOptionKind::CdRom;
      case kBbsUsb: return BootOptionKind::Usb;
      default: return BootOptionKind::Other;
    }
  }
  // Any path that is not BBS gives only CdRom or Other, so an EFI path to a USB stick is Other.
  return FindDevicePathNode(Path, kMediaType, kCdRomSubType) != nullptr ? BootOptionKind::CdRom : BootOptionKind::Other;
}

BootOptionKind GetBootOptionKind(UINT16 OptionNumber) {
  const BootOptionRecord *option = FindBootOption(OptionNumber);
  return option != nullptr ? BootOptionKindOfPath(option->Path()) : BootOptionKind::Other;
}

}  // namespace vexo::pages
