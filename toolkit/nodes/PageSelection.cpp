// Refresh after value changes and the selection of engine pages: the rows of the current page,
// every page with widgets, and the switch to another engine page with its focus.
#include <cstring>

#include "engine/forms/FormsState.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/RowRefresh.h"

namespace vexo::toolkit {
namespace {

constexpr UINT32 kSubmenuListStyle = 4099;

// Compares addresses only, so entries of SkippedPages are never dereferenced here.
BOOLEAN IsSkipped(const LayoutNode *Node) {
  for (const LayoutNode *skipped : gToolkit.Pages.SkippedPages) {
    if (skipped == Node) return TRUE;
  }
  return FALSE;
}

// The row of the page's submenu list whose item data starts with the form id.
NodeDescriptor *FindSubmenuRow(LayoutNode *PageNode, UINT16 FormId) {
  LayoutNode *list = FindNodeById(PageNode, kSubmenuListStyle);
  for (LayoutNode *row = list != nullptr ? list->FirstChild : nullptr; row != nullptr; row = row->NextSibling) {
    if (!HasDescriptor(row->Descriptor) || row->Descriptor->Data == nullptr) continue;
    // The id is copied out bytewise, so the row's data needs no particular type or alignment, only
    // two readable bytes; the first matching row wins.
    UINT16 first;
    std::memcpy(&first, row->Descriptor->Data, sizeof(first));
    if (first == FormId) return row->Descriptor;
  }
  return nullptr;
}

}  // namespace

VOID RefreshAllPages() {
  for (UINTN i = 0; i < kResidentPageCount; ++i) {
    LayoutNode *root = ResidentPageRoot(i);
    // Resident pages without a widget have nothing on screen to update and are passed over.
    if (root != nullptr && root->Widget != nullptr) UpdateNodeValues(root);
  }
  RefreshVisiblePages();
}

VOID RefreshPageRows(LayoutNode *Node, BOOLEAN TextsToo) {
  if (Node == nullptr || !HasDescriptor(Node->Descriptor)) return;
  LayoutNode *list = Node;
  // A form page node is swapped for its row list; a node of another sub-kind is taken as the list
  // itself.
  if (Node->Descriptor->SubKind == kSubKindFormPage) list = FindFirstRowNode(Node);
  if (list == nullptr || !HasDescriptor(list->Descriptor) || list->Descriptor->Kind != kDescriptorEngineControl) return;
  for (LayoutNode *row = list->FirstChild; row != nullptr; row = row->NextSibling) RefreshRowStates(row, TextsToo);
}

VOID RefreshAfterValueChange() {
  PageState &pages = gToolkit.Pages;
  if (pages.RefreshAllRequested) {
    RefreshAllPages();
    pages.RefreshAllRequested = FALSE;
  } else if (LayoutNode *page = pages.EnginePageNode) {
    // Without a row node, the page's first child is passed as the list; a page with no children
    // gives null, which RefreshPageRows ignores.
    RefreshPageRows(FindFirstRowNode(page) != nullptr ? page : page->FirstChild, FALSE);
  }
  // Runs after either branch, so dirty levels left on the shown tree are worked off in the same
  // call.
  RefreshNodeTree(pages.ShownRoot);
}

VOID SelectEnginePage(LayoutNode *PageNode, const SetupPage *Page) {
  if (PageNode == nullptr || Page == nullptr) return;
  PageState &pages = gToolkit.Pages;
  pages.EnginePageNode = PageNode;
  pages.EnginePageId = Page->PageId;
  // The page's own descriptor is the fallback focus, kept when no submenu row matches below.
  pages.FocusedDescriptor = HasDescriptor(PageNode->Descriptor) ? PageNode->Descriptor : nullptr;
  for (UINT32 i = 0; i < PageCount(gForms.Tables); ++i) {
    // Matching is by address, so Page must be the table's own entry; a copy would leave
    // EnginePageIndex at its previous value.
    if (PageAt(gForms.Tables, i) == Page) pages.EnginePageIndex = (UINT16)i;
  }
  RefreshPageRows(PageNode, FALSE);
  // Needs the index set by the loop above, so it cannot move ahead of it.
  RebuildChangedControls(PageNode, pages.EnginePageIndex);
  NodeDescriptor *focus = FindSubmenuRow(PageNode, Page->FormId);
  if (focus != nullptr) pages.FocusedDescriptor = focus;
  // With no matching row, focus is null here while FocusedDescriptor still holds the page's
  // descriptor.
  ShowPage(PageNode, focus);
}

LayoutNode *FindEnginePageNode(UINT16 PageId) {
  for (LayoutNode *node : gToolkit.Pages.PageNodes) {
    if (node == nullptr || IsSkipped(node) || !HasDescriptor(node->Descriptor)) continue;
    const auto *page = (const SetupPage *)node->Descriptor->Data;
    // A dropped page does not end the search, so a later node with the same id can still be found.
    if (page == nullptr || page->PageId != PageId || page->HiiHandle == kDroppedPageHandle) continue;
    return node;
  }
  return nullptr;
}

VOID SelectEnginePageById(UINT16 PageId) {
  LayoutNode *node = FindEnginePageNode(PageId);
  // An id with no usable node leaves the current page, index and focus untouched.
  if (node != nullptr) SelectEnginePage(node, (const SetupPage *)node->Descriptor->Data);
}

}  // namespace vexo::toolkit
