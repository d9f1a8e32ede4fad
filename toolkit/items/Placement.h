// The axis a placement works on: the two descriptions of placement number the axes oppositely,
// so the code names them.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

enum class Axis : UINT8 { X, Y };

// Placement modes: the anchor's start at the frame's start plus the margin, or its end at the
// frame's end less the margin.
inline constexpr UINT32 kPlaceAtStart = 1;
inline constexpr UINT32 kPlaceAtEnd = 2;

}  // namespace vexo::toolkit
