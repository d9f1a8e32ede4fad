// The nodes the frame and its form pages make one by one (pool blocks with their descriptors),
// their release, and the lookups the form pages share.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

using toolkit::LayoutNode;

inline constexpr UINT32 kRowListKey = 0x701c;

// A node with a static descriptor and a zero-filled data block of DataSize bytes (at least the
// toolkit's header, which says its size); null when memory runs out (nothing left allocated).
// Engine nodes are the toolkit's NewEngineNode.
LayoutNode *NewStaticNode(UINT32 SubKind, UINT16 DataSize);
// Frees a tree of such nodes bottom-up (widgets first); engine rows built by the toolkit inside
// it go the toolkit's way.
VOID FreeNodeTree(LayoutNode *Node);
// The frame's node with the style id, or null before the frame stands.
LayoutNode *FrameNodeById(UINT32 StyleId);
// The boot flow's entry form (form 1 of its form set) while no boot-flow row chose a page.
BOOLEAN IsUnchosenEntryPage(const SetupPage *Page);

}  // namespace vexo::pages
