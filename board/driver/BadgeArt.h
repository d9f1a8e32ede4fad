// The demo board's boot-screen badge, drawn here: a teal tile with rounded corners and a
// white check mark, the sign the board shows beside its logo once its keys are enrolled.
#pragma once

#include "board/gen/LogoArt.h"

namespace vexo::board {

inline constexpr UINT32 kBadgeWidth = 72;
inline constexpr UINT32 kBadgeHeight = 40;
// The tile's colour (R, G, B) and the mark's.
inline constexpr UINT8 kBadgeTile[3] = {0x1c, 0xa8, 0x96};
inline constexpr UINT8 kBadgeMark[3] = {0xff, 0xff, 0xff};

RgbImage DrawBadge();

}  // namespace vexo::board
