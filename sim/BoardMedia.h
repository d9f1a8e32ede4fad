// The simulated board's drives and media for one boot: USB sticks from host folders, disk
// images on the SATA ports, the system disk (a host folder on SATA port 0 when no image is
// given) and the board's password-protected drives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MediaBootOptions.h"
#include "Platform.h"
#include "SimOptions.h"
#include "drivesec/DiskControllerBus.h"
#include "drivesec/DriveSecurity.h"
#include "fwbuild/image/ImageSigning.h"

namespace vexo::sim {

// The board's secure drives and the SATA controller's bus over them, kept alive as long as the
// boot's Platform (the bus goes first: it observes the drives).
struct SecureDriveSet {
  std::vector<std::unique_ptr<host::SecureDrive>> drives;
  std::unique_ptr<host::DiskControllerBus> bus;
};

struct BoardMedia {
  EFI_HANDLE systemPartition = nullptr;  // the file system the factory boot options name
  std::vector<MediaVolume> removable;    // the USB sticks, in port order
};

inline constexpr const char *kSystemLoaderPath = "EFI/VEXO/LOADER.EFI";
inline constexpr const char16_t *kSystemLoaderFilePath = u"\\EFI\\VEXO\\LOADER.EFI";
inline constexpr const char *kRemovableLoaderPath = "EFI/BOOT/BOOTX64.EFI";

// Writes the loaders onto the system-disk folder where they are missing, signed with Key; a
// loader already there (a user's own) is left as it is.
EFI_STATUS PrepareSystemDisk(const std::string &folder, const fwbuild::SigningKey &key);

// Mounts and installs everything the options name; each failure is logged and the rest goes on.
BoardMedia AttachBoardMedia(host::Platform &platform, const SimOptions &options,
                            const std::function<void(const std::string &)> &log);

}  // namespace vexo::sim
