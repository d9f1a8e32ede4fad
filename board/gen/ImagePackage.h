// The board's image resource package: the front end's pictures by resource id, served by the
// board's resource package reader while the graphical session has it registered.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <vector>

namespace vexo::board {

// Resource ids of the package (the front end names them).
inline constexpr UINT16 kArrowCursorId = 2560;
inline constexpr UINT16 kHandCursorId = 2561;
// The fan icons: the fan at rest, and the frames of the two sequences (each counts down from
// its first id).
inline constexpr UINT16 kStillFanId = 1837;
inline constexpr UINT16 kFanFramesId = 1844;  // 1844 down to 1839
inline constexpr int kFanFrameCount = 6;
inline constexpr UINT16 kSlowFanFramesId = 1854;  // 1854 down to 1845
inline constexpr int kSlowFanFrameCount = 10;
// The advanced frame's title banner, top-bar glow, help icon and hardware panel icon.
inline constexpr UINT16 kFrameTitleId = 2600;
inline constexpr UINT16 kFrameGlowId = 2601;
inline constexpr UINT16 kHelpIconId = 2602;
inline constexpr UINT16 kPanelIconId = 2603;
// The FAQ box's square code picture.
inline constexpr UINT16 kFaqCodeId = 2604;
// The start page's buttons and the boot page's and BBS menu's small buttons: 2610 to 2630
// (board/gen/StartArt.h).

std::optional<std::vector<UINT8>> BuildImagePackage();

}  // namespace vexo::board
