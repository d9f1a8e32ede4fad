// The start page's picture buttons (enter setup, leave, shell, boot order, BBS menu) and the
// small Save and Back buttons of the boot page and the BBS menu, drawn with cairo in the logo's
// look: each as it stands, lit (focused) and under the pointer.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <utility>
#include <vector>

namespace vexo::board {

inline constexpr UINT16 kStartArtFirstId = 2610;  // 2610 to 2630: each picture, lit, under the pointer
inline constexpr int kStartButtonWidth = 160, kStartButtonHeight = 122;
inline constexpr int kSmallButtonSize = 48;

// Every picture as (resource id, PNG bytes); nothing when one cannot be drawn.
std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawStartPagePngs();

}  // namespace vexo::board
