// The setup tree map's bar under the tree area: page up and page down in the visible page tree,
// and the toggle that expands or collapses every node of it ("expand all" / "collapse all").
// Each routine does nothing while no page tree is shown.
#include "engine/core/SystemServices.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/EngineAction.h"
#include "pages/favorites/FavoritesEditor.h"
#include "pages/favorites/FavoritesLayout.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "widgets/Button.h"
#include "widgets/TreeNodeContainer.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

CSetupItem *ItemOf(const LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->AsSetupItem() : nullptr;
}

LayoutNode *EditorNode(UINT32 StyleId) {
  LayoutNode *root = gPages.Favorites.Root;
  return root != nullptr ? FindNodeById(root, StyleId) : nullptr;
}

// The key action to the visible tree's active row (the one that last had the focus), or to the
// tree itself while none of its rows had it.
VOID PageTree(EngineAction Action) {
  CSetupItem *tree = ItemOf(FindVisibleTreeRow());
  CView *view = tree != nullptr ? tree->GetView() : nullptr;
  if (view == nullptr) return;
  CView *active = view->GetLinkedView();
  if (active != nullptr && active->OnKey((UINT32)Action)) return;
  tree->OnKey((UINT32)Action);
}

}  // namespace

// The toggle's images and label as the last expand-all left them.
VOID ShowTreeToggleState() {
  const BOOLEAN expanded = gPages.Favorites.TreeExpanded;
  const UINT16 *images = expanded ? kCollapseAllImages : kExpandAllImages;
  if (CSetupItem *toggle = ItemOf(EditorNode(kTreeToggleStyle))) {
    const EFI_GUID &package = kImagePackageGuid;
    toggle->ImageIds[0] = images[0];
    toggle->ImagePackages[0] = package;
    widgets::SetHoverTitle(toggle, sizeof(package), &package, images[1]);
    widgets::SetFocusTitle(toggle, sizeof(package), &package, images[2]);
    // Hovered with the focus, the toggle looks hovered.
    toggle->ImageIds[3] = images[1];
    toggle->ImagePackages[3] = package;
    toggle->ApplyStateLook();
  }
  if (LayoutNode *bar = EditorNode(kTreeBarStyle); bar != nullptr && bar->Widget != nullptr) {
    UpdateNodeValues(bar);
    RefreshNodeTree(bar);
  }
}

EFI_STATUS TreePageUp(NodeDescriptor *, VOID *) {
  PageTree(EngineAction::PageUp);
  return EFI_SUCCESS;
}

EFI_STATUS TreePageDown(NodeDescriptor *, VOID *) {
  PageTree(EngineAction::PageDown);
  return EFI_SUCCESS;
}

EFI_STATUS ExpandAllTreeRows(NodeDescriptor *, VOID *) {
  CSetupItem *tree = ItemOf(FindVisibleTreeRow());
  CView *view = tree != nullptr ? tree->GetView() : nullptr;
  if (view == nullptr || EditorNode(kTreeBarStyle) == nullptr) return EFI_SUCCESS;
  FavoritesState &state = gPages.Favorites;
  view->BroadcastMessage(state.TreeExpanded ? widgets::kMessageCollapseAll : widgets::kMessageExpandAll);
  // The tree is shown from its first row.
  if (CView *scrolled = tree->GetContentView()) {
    scrolled->SetX(0);
    scrolled->SetY(0);
  }
  state.TreeExpanded = !state.TreeExpanded;
  const EFI_STATUS status =
      SetHiiStringPrintf(kOwnPackageList, kTreeToggleTextId, u"%s", state.TreeExpanded ? u"collapse all" : u"expand all");
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Tree toggle text not set: %r\n", status);
  ShowTreeToggleState();
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
