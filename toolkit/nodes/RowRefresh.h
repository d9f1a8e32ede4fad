// What the engine rows ask of the node refresh: the list container of a form page and the
// re-evaluation of one row's states and texts.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

// The node itself when it is a form page's list container (sub-kind 65553), else the first
// such node in its children's subtrees whose view is visible or which has no widget; null
// when none.
LayoutNode *FindFirstRowNode(LayoutNode *Node);
// Re-evaluates a row's state and its children's states (and texts, with TextsToo), raising
// their dirty levels where they changed.
VOID RefreshRowStates(LayoutNode *Row, BOOLEAN TextsToo);

}  // namespace vexo::toolkit
