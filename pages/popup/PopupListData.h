// The popup list bound to an engine control: a copy of the control's descriptor, owned by the
// popup list's state, stands in for the list node's own descriptor, so that the list shows the
// control's options. The page's tree leaves the list node's descriptor (own key 21) to the
// page, so the page puts its own one back before a rebuild or a release and frees it after.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// The list node (own key 21) below the root, depth first; null when there is none.
toolkit::LayoutNode *FindPopupListNode(toolkit::LayoutNode *Root);
// Puts the list node's own descriptor back in place of the kept copy and hands it out; the
// caller frees it with FreePopupListOwnDescriptor once the page's tree is gone.
toolkit::NodeDescriptor *TakePopupListOwnDescriptor(toolkit::LayoutNode *Root);
VOID FreePopupListOwnDescriptor(toolkit::NodeDescriptor *Descriptor);
// The kept copy (when there is one) bound to the list node of the popup list's page again.
VOID ApplyPopupListData(toolkit::LayoutNode *Root);
// The kept copy unbound and freed.
VOID DropPopupListData();

}  // namespace vexo::pages
