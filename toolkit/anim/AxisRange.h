// The bounds a drag, resize or fling keeps a value in; either end may be absent. Absence is a
// flag of its own: every number, -1 too, is a real bound.
#pragma once

#include <uefi/Uefi.h>

#include <optional>

namespace vexo::toolkit {

// Which of a view's axes a drag moves (or a resize sizes).
enum : INT32 { kDragHorizontal = 0, kDragVertical = 1, kDragBoth = 2 };

inline bool MovesX(INT32 mode) { return mode == kDragHorizontal || mode == kDragBoth; }
inline bool MovesY(INT32 mode) { return mode == kDragVertical || mode == kDragBoth; }

struct AxisRange {
  std::optional<INT32> Min;
  std::optional<INT32> Max;

  INT32 Clamp(INT32 value) const {
    if (Min.has_value() && value < *Min) value = *Min;
    if (Max.has_value() && value > *Max) value = *Max;
    return value;
  }
};

}  // namespace vexo::toolkit
