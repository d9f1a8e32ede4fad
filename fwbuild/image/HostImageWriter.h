// Writer of host images: a small valid PE32+ file (DOS header, PE signature, x64 COFF header,
// PE32+ optional header with its sixteen directory entries, the certificate table's among them
// and empty, one section, the checksum set) whose marker section names the entry point the
// host registry runs for it. sbsign and fwbuild's SignImage sign it as it is.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/PeImage.h>

#include <optional>
#include <string_view>

namespace vexo::fwbuild {

enum class HostImageKind : UINT16 {
  Application = EFI_IMAGE_SUBSYSTEM_EFI_APPLICATION,
  BootServiceDriver = EFI_IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER,
};

// Nullopt for an empty name, one with a NUL or one longer than kHostEntryNameMax bytes.
std::optional<Bytes> BuildHostImage(std::string_view entryName, HostImageKind kind);

}  // namespace vexo::fwbuild
