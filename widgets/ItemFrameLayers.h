// The item frame as data: the shapes DrawItemFrame paints, in painting order (shadow, border,
// fill), each only when the view's option for it is on.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Geometry.h"

namespace vexo::toolkit {
class CViewHolder;
}

namespace vexo::widgets {

enum class FrameLayerKind : UINT8 { Shadow, Border, Fill };

struct FrameLayer {
  FrameLayerKind Kind;
  gfx::Rect Rect;     // inside the view bounds by the shadow margin on every side
  float Radius;       // 0: square corners
  UINT32 Color;
  float BlurRadius;   // the shadow's outer blur (margin - 2); 0 for the other layers
};

inline constexpr UINTN kMaxFrameLayers = 3;

// The layers of the item's frame into Layers; returns how many. A shadow needs a margin above
// 2 px (its blur radius is the margin less 2), so a smaller margin gives no shadow layer.
UINTN ItemFrameLayers(const toolkit::CViewHolder &Item, FrameLayer (&Layers)[kMaxFrameLayers]);

}  // namespace vexo::widgets
