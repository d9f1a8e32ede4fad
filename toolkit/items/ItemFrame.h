// What the item bases take from the widgets (defined with them): the item frame's drawing and
// the drag-aware primary press and release.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Canvas.h"

namespace vexo::toolkit {

class CView;
class CViewHolder;

// Shadow, border and rounded fill inside the view less the shadow margin, each as the view's
// option says.
VOID DrawItemFrame(CViewHolder *Item, gfx::Canvas &Canvas);
// Move, resize or kinetic drag by the item's modes; without one the parent view gets the event.
VOID ItemPrimaryDown(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit);
VOID ItemPrimaryUp(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit);

}  // namespace vexo::toolkit
