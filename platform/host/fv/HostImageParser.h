// Bounded reader of host images: checks the PE32+ layout and finds the marker section that
// names the registered entry point.
#pragma once

#include <uefi/Uefi.h>

#include <span>
#include <string>

namespace vexo::host {

struct HostImageInfo {
  UINT16 subsystem = 0;
  std::string entryName;
  UINT32 sizeOfImage = 0;
};

// EFI_LOAD_ERROR for anything that is not a well-formed PE32+ file; EFI_UNSUPPORTED for a PE
// of another machine or subsystem, or one without a host-image marker.
EFI_STATUS ParseHostImage(std::span<const UINT8> image, HostImageInfo *out);

}  // namespace vexo::host
