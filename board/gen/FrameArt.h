// The advanced frame's pictures, drawn with cairo in the logo's look: the title banner, the
// top bar's glow, the help icon and the hardware panel's icon.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <vector>

namespace vexo::board {

inline constexpr int kFrameTitleWidth = 360, kFrameTitleHeight = 19;
inline constexpr int kFrameGlowWidth = 1024, kFrameGlowHeight = 75;
inline constexpr int kHelpIconSize = 26;
inline constexpr int kPanelIconSize = 18;
inline constexpr int kFaqCodeSize = 81;

std::optional<std::vector<UINT8>> DrawFrameTitlePng();
std::optional<std::vector<UINT8>> DrawFrameGlowPng();
std::optional<std::vector<UINT8>> DrawHelpIconPng();
std::optional<std::vector<UINT8>> DrawPanelIconPng();
// A square two-dimensional code look (three corner marks and a fixed pattern of cells); it
// encodes nothing.
std::optional<std::vector<UINT8>> DrawFaqCodePng();

}  // namespace vexo::board
