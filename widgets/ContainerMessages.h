// What every container does with a child's "changed" message (3): the parent view's layout
// re-links its children in its order, and the message goes on to the nearest ancestor with a
// widget.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {
class CView;
}

namespace vexo::widgets {

VOID PassChildChanged(toolkit::CView *ContainerView);

// A child gained the focus (65537): the remembered focused view becomes the container view's
// active child and the container view the remembered one; the container's own container hears
// it; with MarkChain the selected mark moves to the new end of the active chain.
VOID RecordFocusedChild(toolkit::CView *ContainerView, BOOLEAN MarkChain);

}  // namespace vexo::widgets
