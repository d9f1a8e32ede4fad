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

}  // namespace vexo::widgets
