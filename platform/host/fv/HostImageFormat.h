// What a host image carries beyond a plain PE32+ file: the marker section that names its
// registered entry point. Shared by the writer (fwbuild) and the host loader.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

// Section name of the marker; its raw data is the UTF-8 entry name, NUL-terminated.
inline constexpr char kHostImageMarkerSection[8] = {'.', 'v', 'e', 'x', 'o', 0, 0, 0};
inline constexpr UINTN kHostEntryNameMax = 255;

}  // namespace vexo
