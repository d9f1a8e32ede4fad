// A page of the running engine as rows on the screen: a panel with one setup item per control
// of the page (its prompt and its value as texts), built from layout nodes styled by a table in
// the 1024 x 768 design space and scaled by the session's factors, each row in the focus chain.
// It is the benchmarks' one way to build a page; the toolkit's ShowPage takes its place once
// engine pages are turned into node trees there.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "toolkit/items/SetupItem.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/text/TextWidget.h"

namespace vexo::bench {

inline constexpr UINTN kMaxPageRows = 18;

struct EnginePageRows {
  toolkit::LayoutNode *Root = nullptr;
  std::vector<toolkit::LayoutNode *> Nodes;
  std::vector<toolkit::StyleRow> Style;
  toolkit::CSetupItem *Panel = nullptr;
  std::vector<toolkit::CSetupItem *> Rows;
  std::vector<toolkit::RefPtr<toolkit::CTextWidget>> Texts;
};

// Working-table pages with at least MinControls controls other than submenus, most first.
std::vector<UINTN> EnginePagesWithControls(UINTN MinControls);

// Builds, binds and lays out the rows of the page (its first kMaxPageRows controls) under the
// parent view. EFI_NOT_FOUND for a page without controls.
EFI_STATUS BuildEnginePageRows(toolkit::CView *Parent, UINTN PageIndex, EnginePageRows *Page);
// Takes the page off the screen (its area is repainted) and frees its nodes and widgets.
VOID FreeEnginePageRows(EnginePageRows *Page);

}  // namespace vexo::bench
