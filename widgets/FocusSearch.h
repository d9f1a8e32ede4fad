// The containers' focus steps over the children of one view: the next (or previous) focusable
// view after the child that last had focus, and the wrap-around from the other end. Together
// the two searches visit each child once, so a container whose children hold nothing
// focusable finds nothing instead of searching again.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {
class CView;
}

namespace vexo::widgets {

// The first focusable, visible, enabled view in the children after (forward) or before the
// active child, each child's subtree searched through its own active child first. Nothing
// when the active child is none or not a child of the parent.
toolkit::CView *FindFocusableAfter(toolkit::CView *parent, toolkit::CView *active, BOOLEAN forward);
// The wrap-around: from the first (forward) or last child up to the active child itself, or
// over every child when the active child is none or not a child of the parent.
toolkit::CView *FindFocusableWrapped(toolkit::CView *parent, toolkit::CView *active, BOOLEAN forward);

}  // namespace vexo::widgets
