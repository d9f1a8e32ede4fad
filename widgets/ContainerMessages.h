// What every container does with a child's "changed" message (3): the parent view's layout
// re-links its children in its order, and the message goes on to the nearest ancestor with a
// widget. And what the containers do when a child took the focus.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {
class CView;
}

namespace vexo::widgets {

VOID PassChildChanged(toolkit::CView *ContainerView);

// A child took the focus (65537): the remembered focused view becomes the container view's
// active child, the container view the remembered one, and the message goes on; the lists
// then mark their active chain's end.
enum class ChainEnd : UINT8 { Keep, Mark };
VOID TakeChildFocus(toolkit::CView *ContainerView, ChainEnd End);

}  // namespace vexo::widgets
