// What the engine rows and the node widgets ask of the graphical pages: the form page's row
// routine, its page nodes and the readouts of its live rows (PendingPageNodeNeeds.cpp until
// the pages are built).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

// The routine a question row keeps: shows the question's help in the frame's help pane.
VOID FormPageRowRoutine(NodeDescriptor *Descriptor);
// The advanced-mode page node of the engine page id, or null.
LayoutNode *FindPageNodeById(UINT16 PageId);
// True while the advanced frame is the current page.
BOOLEAN IsAdvancedFrameCurrent();

}  // namespace vexo::toolkit
