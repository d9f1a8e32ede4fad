// What the item bases take from the widgets (defined with them): the item frame's drawing, the
// drag-aware primary press and release, and the base handling of a child's message.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Canvas.h"

namespace vexo::toolkit {

class CView;
class CViewHolder;
class CSetupItem;

// Shadow, border and rounded fill inside the view less the shadow margin, each as the view's
// option says.
VOID DrawItemFrame(CViewHolder *Item, gfx::Canvas &Canvas);
// Move, resize or kinetic drag by the item's modes; without one the parent view gets the event.
VOID ItemPrimaryDown(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit);
VOID ItemPrimaryUp(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit);
// A child's message to an item that is no container: the focus messages and "make the focused
// view visible" go on to the nearest ancestor with a widget; the rest are dropped.
VOID ItemChildMessage(CSetupItem *Item, UINT32 Message);

}  // namespace vexo::toolkit
