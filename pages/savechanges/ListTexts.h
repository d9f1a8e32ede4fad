// The texts a self-filling list node shows: set into its block, freed at the next fill.
#pragma once

#include "pages/savechanges/SaveChangesState.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

VOID FreeListTexts(ListTexts *Texts);
// Grows the texts by one new copy of Text.
EFI_STATUS AppendListText(ListTexts *Texts, const CHAR16 *Text);
// Hands the texts to the list node's block (count and selected row 0).
VOID SetListData(toolkit::NodeDescriptor *Descriptor, const ListTexts &Texts);

}  // namespace vexo::pages
