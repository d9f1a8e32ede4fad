/*
 * Builds the simulated board's storage for one boot and reports which volumes can be booted. USB
 * folders come first, then disk images or the fallback system folder, and last the secure drives
 * with the bus that refers to them. Attachment failures are logged rather than returned, so the
 * caller learns of a missing system disk only from a null partition handle.
 */
#include "BoardMedia.h"

#include <filesystem>

#include "StatusText.h"
#include "board/devices/DemoDrives.h"
#include "lib/Utf16.h"
#include "loader/BootMedia.h"
#include "loader/HostUsbDevice.h"
#include "loader/OsLoaderImages.h"
#include "storage/Storage.h"

namespace vexo::sim {

EFI_STATUS PrepareSystemDisk(const std::string &folder, const fwbuild::SigningKey &key) {
  for (const char *path : {kSystemLoaderPath, kRemovableLoaderPath}) {
    std::error_code ec;
    // The error_code overload yields false instead of throwing, so a path that cannot be examined
    // counts as missing and a write is attempted.
    if (std::filesystem::exists(std::filesystem::path(folder) / path, ec)) continue;
    EFI_STATUS status = host::WriteLoaderImage(folder, path, host::kOsLoaderEntry, &key);
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

BoardMedia AttachBoardMedia(host::Platform &platform, const SimOptions &options,
                            const std::function<void(const std::string &)> &log) {
  BoardMedia media;
  for (size_t i = 0; i < options.usbDirs.size(); ++i) {
    host::MountedVolume volume;
    // The port is the position in the options, not a count of successes: if the first folder
    // fails, the second still gets port 1 and the label "USB 2".
    EFI_STATUS status =
        host::MountHostFolder(platform, options.usbDirs[i], host::DevicePathKind::Usb, (UINT16)i, &volume);
    if (EFI_ERROR(status)) {
      log("USB folder " + options.usbDirs[i] + " not mounted: " + StatusText(status));
      continue;
    }
    if (EFI_ERROR(status = host::AttachUsbIdentity(platform, volume, {}))) {
      // Without it, boot options naming USB by class or serial never find the stick.
      log("USB folder " + options.usbDirs[i] + " has no USB identity: " + StatusText(status));
    }
    const std::string label = std::filesystem::path(options.usbDirs[i]).lexically_normal().filename().string();
    media.removable.push_back({volume.partition, options.usbDirs[i],
                               Utf8ToUtf16("USB " + std::to_string(i + 1) + " (" + label + ")")});
  }
  for (size_t i = 0; i < options.disks.size(); ++i) {
    host::DiskImageOptions disk;
    disk.kind = host::DevicePathKind::Sata;
    disk.port = (UINT16)i;
    host::AttachedDisk attached;
    EFI_STATUS status = host::AttachDiskImage(platform, options.disks[i], disk, &attached);
    if (EFI_ERROR(status)) log("disk " + options.disks[i] + " not attached: " + StatusText(status));
  }
  // The folder would take port 0, the same port as the first image, so it is used only when no
  // image is named. Images that fail to attach do not bring it back.
  if (options.disks.empty() && !options.systemDiskDir.empty()) {
    host::MountedVolume volume;
    EFI_STATUS status =
        host::MountHostFolder(platform, options.systemDiskDir, host::DevicePathKind::Sata, 0, &volume);
    if (EFI_ERROR(status)) {
      log("system disk " + options.systemDiskDir + " not mounted: " + StatusText(status));
    } else {
      media.systemPartition = volume.partition;
    }
  }
  auto drives = std::make_unique<SecureDriveSet>();
  // The demo drives stand in only when the option is unset; an explicitly empty list stays empty.
  drives->drives =
      host::InstallSecureDrives(platform.BootServices(), options.secureDrives.value_or(board::DemoBoardDrives()));
  // These pointers are borrowed; the set keeps ownership of the drives the bus refers to.
  std::vector<host::SecureDrive *> onBus;
  for (const auto &drive : drives->drives) onBus.push_back(drive.get());
  drives->bus = std::make_unique<host::DiskControllerBus>(onBus);
  if (EFI_STATUS status = drives->bus->Install(platform.BootServices()); EFI_ERROR(status)) {
    log("the SATA controller's bus protocol not installed: " + StatusText(status));
  }
  // Hands the set to the platform even if the bus was not installed, so the installed drives
  // outlive this function.
  platform.Attach(std::move(drives));
  return media;
}

}  // namespace vexo::sim
