// The generic builder of the fixed pages: a page's layout rows and its own-key rules become one
// block of layout nodes, each with a static descriptor and its data block, linked under their
// parents by key and styled from the page's style table.
#pragma once

#include <uefi/Uefi.h>

#include <span>

#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/LayoutRecord.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::pages {

using toolkit::LayoutNode;
using toolkit::LayoutRecord;

// What a page does with the rows of one own key: the descriptor's sub-kind, whether the node
// shows the row's string id, and whether it reports to the engine callback without a routine.
struct OwnKeyRule {
  UINT32 OwnKey;
  UINT32 SubKind;
  BOOLEAN TakesText;
  BOOLEAN WantsCallback;
  // The row's routine goes into the block's fourth 64-bit word (the notify routine of a
  // StaticItemRoutines block) instead of its change routine.
  BOOLEAN RoutineIsNotify = FALSE;
  UINT32 DisplayFormat = 0;  // 0: the table's
};

struct StaticPageTable {
  std::span<const LayoutRecord> Rows;  // the first row is the page root
  std::span<const OwnKeyRule> Rules;   // own keys no rule names keep sub-kind 0
  UINT32 RootSubKind;                  // the root's rule names it too
  toolkit::StyleTable Styles;
  // Bytes of each node's data block: the 16-byte StaticItemData, or a larger block of the
  // toolkit's that starts with it.
  UINT16 DataSize = sizeof(toolkit::StaticItemData);
  UINT32 DisplayFormat = 0;  // of every node
};

// A built page: its nodes as one zero-filled pool block, the root first.
struct StaticPage {
  LayoutNode *Nodes = nullptr;
  UINT32 Count = 0;
  LayoutNode *Root() const { return Nodes; }
};

// EFI_SUCCESS when every row's parent key names a row (the root's own key of 0 stands for the
// root), the root is the first row and no row of the root's sub-kind is its own parent.
EFI_STATUS CheckPageTable(const StaticPageTable &Table);
// Builds the table into Page. A table CheckPageTable refuses gives EFI_INVALID_PARAMETER and a
// failed allocation EFI_OUT_OF_RESOURCES; either leaves Page as it was. A page that was already
// built is released first only once the new one stands.
EFI_STATUS BuildStaticPage(const StaticPageTable &Table, StaticPage *Page);
// Builds the table over a page that may stand (the old tree released once the new one stands),
// tells ShowPage the tree changed and puts the root into the slot when one is given.
EFI_STATUS RebuildStaticPage(const StaticPageTable &Table, StaticPage *Page, LayoutNode **Slot);
// Lets the page's widgets go, frees every node's properties, descriptor and data (also of nodes
// a page cut out of the tree) and the block; Page becomes empty.
VOID ReleaseStaticPage(StaticPage *Page);

}  // namespace vexo::pages
