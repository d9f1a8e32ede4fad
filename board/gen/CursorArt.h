// The board's pointer cursors, drawn with cairo: 32 x 32 PNG images with alpha, a white body
// with a navy outline and a soft shadow (the look of the board's logo).
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <vector>

namespace vexo::board {

inline constexpr int kCursorSize = 32;

// The arrow (hot spot at its tip, pixel 3, 2).
std::optional<std::vector<UINT8>> DrawArrowCursorPng();
// The pointing hand (hot spot at the fingertip, pixel 13, 2).
std::optional<std::vector<UINT8>> DrawHandCursorPng();

}  // namespace vexo::board
