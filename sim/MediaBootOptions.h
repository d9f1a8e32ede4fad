// Boot options for the attached media, as a UEFI boot manager writes them at each boot: one
// Boot#### per removable volume that carries the removable-media loader, named by its
// device, appended to "BootOrder"; options written so for media no longer attached are removed.
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <vector>

namespace vexo::sim {

// Marks the options this boot manager made (their optional data), so it refreshes only those.
inline constexpr EFI_GUID kMediaOptionTag = {0x3c6b2f80, 0x9d14, 0x4e27, {0xb1, 0x5a, 0x7e, 0x40, 0xc2, 0x93, 0x6d, 0x18}};

struct MediaVolume {
  EFI_HANDLE partition = nullptr;  // the handle with the file system
  std::string folder;              // the host folder behind it
  std::u16string name;             // "USB 1 (usb)": what the option is called after "UEFI: "
};

EFI_STATUS RefreshMediaBootOptions(EFI_BOOT_SERVICES *bs, EFI_RUNTIME_SERVICES *rt,
                                   const std::vector<MediaVolume> &volumes);

}  // namespace vexo::sim
