// The board's fan icons, drawn with cairo: a five-bladed fan in a ring, in the logo's cyan to
// magenta, as PNG images with alpha. The animated fan frames turn the blades a step further
// each; the still image shows the fan at rest in grey.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <vector>

namespace vexo::board {

inline constexpr int kFanIconSize = 48;
inline constexpr int kFanBlades = 5;

// The fan with its blades turned by the angle (degrees); grey for the still image.
std::optional<std::vector<UINT8>> DrawFanPng(double turnDegrees, bool still);

}  // namespace vexo::board
