// Before a reset from setup: every drive that supports software settings preservation and
// whose security is enabled but not locked is told to keep its settings across the reset.
#include <uefi/DiskControllerBus.h>
#include <uefi/Uefi.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr UINT16 kWordSataCapabilities = 76;
constexpr UINT16 kWordSataFeaturesSupported = 78;
constexpr UINT16 kWordSecurityStatus = 128;
constexpr UINT16 kSettingsPreservationSupported = 1u << 6;
constexpr UINT16 kSecurityEnabled = 1u << 1;
constexpr UINT16 kSecurityLocked = 1u << 2;

bool WantsSettingsPreservation(const DISK_CONTROLLER_DRIVE &Drive) {
  // All ones in word 76 means the drive reports no Serial ATA capabilities, so its feature word 78
  // is not consulted.
  if (Drive.Identify[kWordSataCapabilities] == 0xFFFF) return false;
  if ((Drive.Identify[kWordSataFeaturesSupported] & kSettingsPreservationSupported) == 0) return false;
  const UINT16 security = Drive.Identify[kWordSecurityStatus];
  // Bit 1 must be set and bit 2 clear: a security word of 0x0003 passes, while 0x0007 (locked) and
  // 0x0001 (not enabled) do not.
  return (security & kSecurityEnabled) != 0 && (security & kSecurityLocked) == 0;
}

}  // namespace

VOID EnableSataSsp() {
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&DISK_CONTROLLER_BUS_PROTOCOL_GUID),
                                        nullptr, &count, &handles)) ||
      handles == nullptr) {
    return;
  }
  // A handle whose interface cannot be opened is stepped over, so one bad controller does not keep
  // the drives of the others from being asked.
  for (UINTN i = 0; i < count; ++i) {
    VOID *iface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], const_cast<EFI_GUID *>(&DISK_CONTROLLER_BUS_PROTOCOL_GUID),
                                      &iface)) ||
        iface == nullptr) {
      continue;
    }
    auto *bus = static_cast<DISK_CONTROLLER_BUS_PROTOCOL *>(iface);
    if (bus->SendAtaCommand == nullptr) continue;
    for (VOID *link = bus->DriveList; link != nullptr;) {
      DISK_CONTROLLER_DRIVE *drive = DiskControllerDriveOfLink(link);
      // The next link is taken before the drive is tested; otherwise the continue below would stay
      // on the same drive forever.
      link = drive->Link;
      if (!WantsSettingsPreservation(*drive)) continue;
      ATA_COMMAND_RECORD command{};
      command.Feature = ATA_FEATURE_ENABLE_SATA_FEATURE;
      command.Count = ATA_SATA_FEATURE_SETTINGS_PRESERVATION;
      command.Command = ATA_CMD_SET_FEATURES;
      // The result is not looked at: a drive that refuses does not stop the walk.
      bus->SendAtaCommand(drive, &command);
    }
  }
  // The handle buffer belongs to the caller, and every path through the loop ends here.
  gBS->FreePool(handles);
}

}  // namespace vexo
