// What the view-tree dump asks of the node widgets: the style id of the layout node bound to
// the widget of a view.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

class CView;

// TRUE with *StyleId when a node of a shown tree is bound to the view's widget.
BOOLEAN FindBoundNodeStyleId(const CView *View, UINT32 *StyleId);

}  // namespace vexo::toolkit
