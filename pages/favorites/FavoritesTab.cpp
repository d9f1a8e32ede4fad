// The advanced frame's "My Favorite" tab: its page's rows are the favourites that resolve, each
// an ordinary question row of the form pages, made again whenever the list changed.
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "pages/PageRoutines.h"
#include "pages/favorites/FavoritesEditor.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/forms/FormPages.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

FormTabData *TabDataOf(NodeDescriptor *Descriptor) {
  StaticItemData *data = StaticDataOf(Descriptor);
  return data != nullptr && data->BlockSize >= sizeof(FormTabData) ? reinterpret_cast<FormTabData *>(data) : nullptr;
}

// The page node's row list replaced by one of the favourites' rows (widgets made when the page
// has them).
VOID RebuildFavoritesRows(LayoutNode *PageNode, SetupPage *Page, UINT16 Index) {
  LayoutNode *old = FindNodeById(PageNode, kStyleFormRowList);
  if (old != nullptr) {
    if (old->Descriptor->FormId != Page->FormId) return;
    RemoveChildNode(PageNode, old);
    FreeNodeTree(old);
  }
  LayoutNode *rows = NewRowList(Page, Index);
  if (rows == nullptr) return;
  AppendChildNode(PageNode, rows);
  BuildFavoritesFormPage(rows);
  if (PageNode->Widget == nullptr) return;
  CreateNodeWidgets(rows);
  BindNodeTree(rows, kBindWidgets);
  BindNodeTree(rows, kBindValues);
}

}  // namespace

VOID BuildFavoritesFormPage(LayoutNode *Rows) {
  if (Rows == nullptr) return;
  for (const QuestionRef &ref : gPages.Frame.Favorites) {
    SetupControl *control = ResolveFavorite(ref);
    if (control == nullptr) continue;
    if (!AddQuestionRow(Rows, control, ref.FormId, QuestionRowUse::FormPage)) break;  // the rows made so far stay
  }
  ApplyStyleTable(Rows, EngineStyleTable());
}

VOID RefreshShownFavoritesTab() {
  LayoutNode *current = gPages.Frame.CurrentFormPage;
  if (current == nullptr || !HasDescriptor(current->Descriptor) || current->Descriptor->FormId != kFavoritesFormId) return;
  auto *page = static_cast<SetupPage *>(current->Descriptor->Data);
  if (page == nullptr) return;
  gPages.Favorites.Dirty = FALSE;
  RebuildFavoritesRows(current, page, current->Descriptor->PageIndex);
  if (current->Widget != nullptr) RefreshNodeTree(current);
}

EFI_STATUS OnFavoritesTab(NodeDescriptor *Descriptor, VOID *Detail) {
  FormTabData *tab = TabDataOf(Descriptor);
  if (tab == nullptr) return EFI_INVALID_PARAMETER;
  UINTN index = 0;
  SetupPage *page = FindPageByFormId(tab->FormId, &index);
  if (page == nullptr) return EFI_NOT_FOUND;
  FavoritesState &favorites = gPages.Favorites;
  if (favorites.Dirty) {
    favorites.Dirty = FALSE;
    if (FindPageNodeByIndex((UINT16)index) == nullptr) BuildFormPages((UINT16)index, (UINT16)(index + 1));
    if (LayoutNode *pageNode = FindPageNodeByIndex((UINT16)index)) RebuildFavoritesRows(pageNode, page, (UINT16)index);
    // The tab opens on its list again, not on a page last shown under it.
    tab->Routines.SelectedIndex = (UINT16)index;
  }
  const EFI_STATUS status = OnFormTab(Descriptor, Detail);
  // Favourites browsing: a page opened from the list goes back to it.
  FrameState &frame = gPages.Frame;
  frame.FavoritesTabMode = TRUE;
  frame.FavoritesDepth = 0;
  frame.NavigationDirection = 0;
  return status;
}

}  // namespace vexo::pages
