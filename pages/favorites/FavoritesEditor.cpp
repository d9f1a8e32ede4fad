// The favourites editor: its fixed page, one menu row per top-level menu, a page tree per menu
// (made on first choice) whose question rows add favourites, the favourites list whose rows
// remove them or go to their questions, and the buttons that empty or refill the list.
#include "pages/favorites/FavoritesEditor.h"

#include <iterator>

#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/MainFormSet.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/favorites/FavoritesLayout.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/forms/FormPages.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "widgets/VerticalListContainer.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr UINT32 kSubKindMenuRow = 0x10004;
constexpr UINT32 kHiddenPageFlag = 0x1;
constexpr UINT16 kNoCondition = 0xFFFF;
// Forms whose pages a submenu row does not unfold into.
constexpr UINT16 kLeafForms[] = {10025, 10022, 10023, 10024, 10039, 10074, 10254, 10027, 10028, kSkippedFormId};
// A tree stops unfolding this deep, and takes no more rows than this.
constexpr UINT32 kMaxTreeDepth = 8;
constexpr UINT32 kMaxTreeRows = 4096;
constexpr UINT32 kMenuItemOpenDetail = 3;

FavoritesState &State() { return gPages.Favorites; }

LayoutNode *EditorNode(UINT32 StyleId) { return State().Root != nullptr ? FindNodeById(State().Root, StyleId) : nullptr; }

CView *ViewOf(const LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->GetView() : nullptr;
}

// A question item under the parent: its prompt, its control and the routine of its event 9.
LayoutNode *AddQuestionItem(LayoutNode *Parent, SetupControl *Control, WidgetKind Kind, UINT32 StyleId,
                            StaticItemRoutine Routine, UINT8 Expandable) {
  LayoutNode *node = NewStaticNode(kSubKindQuestionItem, sizeof(QuestionItemData));
  if (node == nullptr) return nullptr;
  auto *item = static_cast<QuestionItemData *>(node->Descriptor->Data);
  item->Routines.Header.StringId = GetQuestionPromptId(QuestionOpcodeOf(Control));
  item->Routines.ValueRoutine = (UINT64)(UINTN)Routine;
  item->Control = (UINT64)(UINTN)Control;
  item->Expandable = Expandable;
  node->WidgetKind = Code(Kind);
  node->ValueKind = Code(ValueKind::Text);
  node->WantsCallback = 1;
  node->StyleId = StyleId;
  AppendChildNode(Parent, node);
  return node;
}

// Widgets for nodes added under a page that stands on screen, bound and shown with their values.
VOID ShowAddedNodes(LayoutNode *Node) {
  if (Node == nullptr || Node->Parent == nullptr || Node->Parent->Widget == nullptr) return;
  CreateNodeWidgets(Node);
  BindNodeTree(Node, kBindWidgets);
  BindNodeTree(Node, kBindValues);
  RefreshNodeTree(Node);
}

BOOLEAN IsLeafForm(UINT16 FormId) {
  if (FormId == 0) return TRUE;
  for (UINT16 leaf : kLeafForms) {
    if (leaf == FormId) return TRUE;
  }
  return FALSE;
}

// The question rows of one page; Path holds the page ids from the tree's page down to this
// one, so a submenu back to any of them stays a leaf.
struct TreeWalk {
  UINT16 Path[kMaxTreeDepth];
  UINT32 Depth;
  UINT32 Rows;
};

BOOLEAN OnPath(const TreeWalk &Walk, UINT16 PageId) {
  for (UINT32 i = 0; i < Walk.Depth; ++i) {
    if (Walk.Path[i] == PageId) return TRUE;
  }
  return FALSE;
}

BOOLEAN IsTreeQuestion(const SetupControl *Control) {
  if (Control == nullptr || GetConditionQuestionId(Control, nullptr) == kNoCondition) return FALSE;
  // Types 2 and 3 (texts) and 8 (subtitles) are no questions to keep.
  const UINT16 type = Control->ControlType;
  if (type == 2 || type == (UINT16)ControlType::Text || type == (UINT16)ControlType::Subtitle) return FALSE;
  return GetQuestionPromptId(QuestionOpcodeOf(Control)) != 0;
}

VOID AddPageQuestions(LayoutNode *Parent, const SetupPage *Page, TreeWalk &Walk) {
  if (Walk.Depth >= kMaxTreeDepth) return;
  Walk.Path[Walk.Depth++] = Page->PageId;
  for (UINT32 j = 0; j < Page->ControlCount && Walk.Rows < kMaxTreeRows; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, Page, j);
    if (!IsTreeQuestion(control)) continue;
    const SetupPage *target = nullptr;
    if (control->ControlType == (UINT16)ControlType::Submenu && control->DestinationPageId != Page->PageId) {
      target = FindPageById(control->DestinationPageId, nullptr);
      if (target != nullptr && (IsLeafForm(target->FormId) || OnPath(Walk, target->PageId))) target = nullptr;
    }
    const BOOLEAN unfolds = target != nullptr && Walk.Depth < kMaxTreeDepth;
    LayoutNode *row = AddQuestionItem(Parent, control, WidgetKind::TreeNodeContainer,
                                      unfolds ? kQuestionSubmenuStyle : kQuestionRowStyle, OnQuestionRowEvent, unfolds);
    if (row == nullptr) break;  // what was made stays
    ++Walk.Rows;
    if (unfolds) AddPageQuestions(row, target, Walk);
  }
  --Walk.Depth;
}

UINT16 TopParentPageId(BOOLEAN *Found) {
  const SetupPage *top = FindPageByFormId(kTopParentFormId);
  *Found = top != nullptr;
  return top != nullptr ? top->PageId : 0;
}

VOID AddMenuRow(LayoutNode *Menu, const SetupPage *Page) {
  LayoutNode *row = NewStaticNode(kSubKindMenuRow, sizeof(FormTabData));
  if (row == nullptr) return;
  auto *data = static_cast<FormTabData *>(row->Descriptor->Data);
  data->Routines.NotifyRoutine = (UINT64)(UINTN)&OnFavoritesMenuRow;
  if (const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex)) data->FormSetGuid = set->FormSetGuid;
  data->FormId = Page->FormId;
  data->PageId = Page->PageId;
  data->ParentPageId = Page->ParentPageId;
  row->WidgetKind = Code(WidgetKind::Button);
  row->ValueKind = Code(ValueKind::Text);
  row->WantsCallback = 1;
  row->StyleId = kFavMenuRowStyle;
  AppendChildNode(Menu, row);
}

LayoutNode *FindPageTree(UINT16 FormId) {
  LayoutNode *area = EditorNode(kFavTreeAreaStyle);
  for (LayoutNode *tree = area != nullptr ? area->FirstChild : nullptr; tree != nullptr; tree = tree->NextSibling) {
    if (tree->Descriptor->FormId == FormId) return tree;
  }
  return nullptr;
}

// The favourite row of the descriptor (a row of the favourites list), or null.
LayoutNode *FavoriteRowOf(const NodeDescriptor *Descriptor) {
  LayoutNode *list = EditorNode(kFavListStyle);
  for (LayoutNode *row = list != nullptr ? list->FirstChild : nullptr; row != nullptr; row = row->NextSibling) {
    if (row->Descriptor == Descriptor) return row;
  }
  return nullptr;
}

// Rows taken out earlier are released once no routine of theirs can be running.
VOID ReleaseRetiredRows() {
  for (LayoutNode *row : State().Retired) FreeNodeTree(row);
  State().Retired.clear();
}

// Unlinks and hides the row; it is released at the next edit.
VOID RetireRow(LayoutNode *Row) {
  if (LayoutNode *parent = Row->Parent) RemoveChildNode(parent, Row);
  Row->Parent = nullptr;
  if (CView *view = ViewOf(Row)) {
    view->SetVisible(FALSE);
    view->SetLayoutNeutral(TRUE);
  }
  if (CheckPoolRoom((State().Retired.size() + 1) * sizeof(LayoutNode *)) == EFI_SUCCESS) {
    State().Retired.push_back(Row);
  } else {
    // Its item may be the one reporting: it stays hidden rather than going while in use.
    DebugPrint(kDebugError, u"Favourite row kept hidden: no room to release it later\n");
  }
}

VOID RedrawFavoritesList() {
  LayoutNode *list = EditorNode(kFavListStyle);
  CSetupItem *item = list != nullptr && list->Widget != nullptr ? list->Widget->AsSetupItem() : nullptr;
  if (item == nullptr) return;
  if (CView *content = item->GetContentView()) content->Relayout();
  if (CView *view = item->GetView()) view->InvalidateContent();
}

// Removes the favourite of the row and the row; the focus goes to the next row, or to the
// previous one when it was the last.
VOID RemoveFavoriteRow(LayoutNode *Row) {
  if (Row == nullptr || !RemoveFavorite(Row->Descriptor)) return;
  LayoutNode *next = Row->NextSibling != nullptr ? Row->NextSibling : Row->PreviousSibling;
  RetireRow(Row);
  RedrawFavoritesList();
  RefreshShownFavoritesTab();
  if (CView *view = ViewOf(next)) FocusViewInListeners(GetGuiManager(), view);
}

// Back on the frame at the favourite's question: its top-level tab chosen, its page shown and
// the row's value item focused.
VOID GoToFavoriteQuestion(const SetupControl *Control) {
  PageState &pages = gToolkit.Pages;
  if (pages.CurrentPage != nullptr) ShowPage(pages.CurrentPage, pages.CurrentFocus);
  const SetupPage *top = TopLevelPageOf(PageAt(gForms.Tables, Control->PageIndex));
  if (top == nullptr) return;
  SelectTabByFormId(top->FormId);
  gPages.Frame.FavoritesTabMode = FALSE;
  // The form pages focus the remembered question of a page they show.
  if (FindPageNodeByIndex(Control->PageIndex) == nullptr) {
    BuildFormPages(Control->PageIndex, (UINT16)(Control->PageIndex + 1));
  }
  LayoutNode *node = FindPageNodeByIndex(Control->PageIndex);
  if (node == nullptr) return;
  node->Descriptor->FocusKey[0] = Control->QuestionId;
  node->Descriptor->FocusKey[1] = Control->DevicePathStringId;
  gPages.Frame.ReturnToRememberedRow = TRUE;
  ShowFormPage(Control->PageIndex);
}

const SetupControl *ControlOf(NodeDescriptor *Descriptor) {
  const QuestionItemData *item = QuestionItemOf(Descriptor);
  return item != nullptr ? (const SetupControl *)(UINTN)item->Control : nullptr;
}

UINT32 DetailOf(const VOID *Detail) { return Detail != nullptr ? *static_cast<const UINT32 *>(Detail) : 0; }

// Shows the tree of the menu's form (made on its first choice), the others hidden; FocusTree
// moves the focus to its first row.
VOID ShowBranch(UINT16 FormId, BOOLEAN FocusTree) {
  LayoutNode *area = EditorNode(kFavTreeAreaStyle);
  if (area == nullptr) return;
  for (LayoutNode *tree = area->FirstChild; tree != nullptr; tree = tree->NextSibling) {
    if (CView *view = ViewOf(tree)) view->SetVisible(FALSE);
  }
  LayoutNode *tree = FindPageTree(FormId);
  if (tree == nullptr) {
    UINTN index = 0;
    if (FindPageByFormId(FormId, &index) == nullptr) return;
    AddFavoriteRows((UINT16)index, (UINT16)(index + 1));
    tree = FindPageTree(FormId);
    if (tree != nullptr && tree->Widget == nullptr) ShowAddedNodes(tree);
  }
  CView *view = ViewOf(tree);
  if (view == nullptr) return;
  view->SetVisible(TRUE);
  view->BringToFront();
  if (!FocusTree || view->GetFirstChild() == nullptr) return;
  if (CView *first = CView::FindFocusableForward(view->GetFirstChild())) FocusViewInListeners(GetGuiManager(), first);
}

}  // namespace

BOOLEAN IsFavoritesMenuPage(const SetupPage *Page) {
  if (Page == nullptr || Page->HiiHandle == 0 || (Page->PageFlags & kHiddenPageFlag) != 0) return FALSE;
  if (Page->FormId == kFavoritesFormId || Page->FormId == kSkippedFormId || Page->FormId == kTopParentFormId) return FALSE;
  const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex);
  if (set == nullptr || !(set->FormSetGuid == MAIN_FORM_SET_GUID)) return FALSE;
  BOOLEAN hasTop = FALSE;
  const UINT16 top = TopParentPageId(&hasTop);
  return Page->ParentPageId == 0 || (hasTop && Page->ParentPageId == top);
}

VOID ReleaseFavoritesPage() {
  FavoritesState &state = State();
  ReleaseRetiredRows();
  if (state.Root != nullptr && state.Root->Widget != nullptr) DetachNodeWidgets(state.Root);
  // The rows added under the fixed containers go first; the fixed rows go with their block.
  for (UINT32 style : {kFavMenuListStyle, kFavTreeAreaStyle, kFavListStyle}) {
    LayoutNode *container = EditorNode(style);
    while (container != nullptr && container->FirstChild != nullptr) {
      LayoutNode *child = container->FirstChild;
      RemoveChildNode(container, child);
      FreeNodeTree(child);
    }
  }
  ReleaseStaticPage(&state.Page);
  state.Root = nullptr;
}

VOID BuildFavoritesPage() {
  ReleaseFavoritesPage();
  FavoritesState &state = State();
  const EFI_STATUS status = BuildStaticPage(FavoritesPageTable(), &state.Page);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Favourites page not built: %r\n", status);
    return;
  }
  state.Root = state.Page.Root();
  LayoutNode *menu = EditorNode(kFavMenuListStyle);
  const UINT32 count = PageCount(gForms.Tables);
  for (UINT32 i = 0; menu != nullptr && i < count; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (IsFavoritesMenuPage(page)) AddMenuRow(menu, page);
  }
  ApplyStyleTable(state.Root, FavoritesStyleTable());
}

VOID AddFavoriteRows(UINT16 First, UINT16 End) {
  LayoutNode *area = EditorNode(kFavTreeAreaStyle);
  if (area == nullptr) return;
  const UINT32 count = PageCount(gForms.Tables);
  for (UINT32 i = First; i < End && i < count; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (!IsFavoritesMenuPage(page) || FindPageTree(page->FormId) != nullptr) continue;
    LayoutNode *tree = NewStaticNode(0, 0);
    if (tree == nullptr) return;
    tree->WidgetKind = Code(WidgetKind::VerticalListContainer);
    tree->StyleId = kFavPageTreeStyle;
    tree->Descriptor->PageIndex = (UINT16)i;
    tree->Descriptor->FormId = page->FormId;
    AppendChildNode(area, tree);
    AddQuestionRows(tree, page);
    ApplyStyleTable(tree, FavoritesStyleTable());
  }
}

VOID AddQuestionRows(LayoutNode *Parent, const SetupPage *Page) {
  if (Parent == nullptr || Page == nullptr) return;
  TreeWalk walk{};
  AddPageQuestions(Parent, Page, walk);
}

VOID FillFavoritesList() {
  LayoutNode *list = EditorNode(kFavListStyle);
  if (list == nullptr) return;
  for (const QuestionRef &ref : gPages.Frame.Favorites) {
    SetupControl *control = ResolveFavorite(ref);
    if (control == nullptr) continue;
    if (AddQuestionItem(list, control, WidgetKind::MenuItem, kFavRowStyle, OnFavoriteRowEvent, 0) == nullptr) break;
  }
  ApplyStyleTable(list, FavoritesStyleTable());
}

VOID RebuildFavoritesList() {
  FillFavoritesList();
  LayoutNode *list = EditorNode(kFavListStyle);
  if (list == nullptr || list->Widget == nullptr) return;
  for (LayoutNode *row = list->FirstChild; row != nullptr; row = row->NextSibling) {
    if (row->Widget == nullptr) ShowAddedNodes(row);
  }
  RedrawFavoritesList();
}

BOOLEAN AddFavorite(NodeDescriptor *QuestionRow) {
  const SetupControl *control = ControlOf(QuestionRow);
  if (control == nullptr) return FALSE;
  const QuestionRef ref = FavoriteRefOf(control);
  std::vector<QuestionRef> &list = gPages.Frame.Favorites;
  for (const QuestionRef &kept : list) {
    if (kept.QuestionKey == ref.QuestionKey && kept.SecondKey == ref.SecondKey && kept.FormId == ref.FormId) return FALSE;
  }
  if (CheckPoolRoom((list.size() + 1) * sizeof(QuestionRef)) != EFI_SUCCESS) return FALSE;
  list.push_back(ref);
  gPages.Frame.FavoritesCreated = TRUE;
  State().Dirty = TRUE;
  if (LayoutNode *rows = EditorNode(kFavListStyle)) {
    LayoutNode *row = AddQuestionItem(rows, const_cast<SetupControl *>(control), WidgetKind::MenuItem, kFavRowStyle,
                                      OnFavoriteRowEvent, 0);
    if (row != nullptr) {
      ApplyStyleTable(row, FavoritesStyleTable());
      ShowAddedNodes(row);
      RedrawFavoritesList();
      // The list, laid out again, shows its new last entry; the focus stays in the tree.
      FlushInvalidationList();
      if (rows->Widget != nullptr) rows->Widget->OnKey(widgets::kActionShowLastEntry);
    }
  }
  RefreshShownFavoritesTab();
  WriteDeleteAllMark(0);
  return TRUE;
}

VOID RemoveFocusedFavorite() {
  LayoutNode *list = EditorNode(kFavListStyle);
  for (LayoutNode *row = list != nullptr ? list->FirstChild : nullptr; row != nullptr; row = row->NextSibling) {
    CSetupItem *item = row->Widget != nullptr ? row->Widget->AsSetupItem() : nullptr;
    if (item == nullptr || !item->IsFocused()) continue;
    RemoveFavoriteRow(row);
    return;
  }
}

EFI_STATUS DeleteAllFavorites(NodeDescriptor *, VOID *) {
  ReleaseRetiredRows();
  WriteDeleteAllMark(1);
  LayoutNode *list = EditorNode(kFavListStyle);
  while (list != nullptr && list->FirstChild != nullptr) RetireRow(list->FirstChild);
  // References without rows go too, so the next Save & Exit deletes "MyFav".
  gPages.Frame.Favorites.clear();
  State().Dirty = TRUE;
  RedrawFavoritesList();
  RefreshShownFavoritesTab();
  return EFI_SUCCESS;
}

EFI_STATUS RecoverDefaultFavorites(NodeDescriptor *Descriptor, VOID *Detail) {
  DeleteAllFavorites(Descriptor, Detail);
  FrameState &frame = gPages.Frame;
  // The defaults are appended whatever the first start decided.
  if (frame.FavoritesSeedState == 0) frame.FavoritesSeedState = 2;
  frame.AppendDefaultFavorites = TRUE;
  SeedDefaultFavorites();
  frame.AppendDefaultFavorites = FALSE;
  frame.FavoritesCreated = TRUE;
  RebuildFavoritesList();
  State().Dirty = TRUE;
  RefreshShownFavoritesTab();
  WriteDeleteAllMark(0);
  return EFI_SUCCESS;
}

LayoutNode *FindVisibleTreeRow() {
  LayoutNode *area = EditorNode(kFavTreeAreaStyle);
  for (LayoutNode *tree = area != nullptr ? area->FirstChild : nullptr; tree != nullptr; tree = tree->NextSibling) {
    CView *view = ViewOf(tree);
    if (view != nullptr && view->IsVisible()) return tree;
  }
  return nullptr;
}

VOID SelectFavoritesBranch(UINT16 FormId) { ShowBranch(FormId, TRUE); }

VOID OpenFavoritesEditor() {
  LayoutNode *root = State().Root;
  if (root == nullptr) return;
  ReleaseRetiredRows();
  UpdateNodeValues(root);
  ShowPage(root, nullptr);
  ShowTreeToggleState();
  SelectFavoritesBranch(kFirstTabFormId);
}

EFI_STATUS OnQuestionRowEvent(NodeDescriptor *Descriptor, VOID *Detail) {
  // The tree node reports Enter and a click on its header's right end with detail 0.
  if (DetailOf(Detail) == 0) {
    ReleaseRetiredRows();
    AddFavorite(Descriptor);
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnFavoriteRowEvent(NodeDescriptor *Descriptor, VOID *Detail) {
  const UINT32 detail = DetailOf(Detail);
  if (detail == 0) {
    // Delete on the focused row, or a click in a row's zone (which need not have the focus).
    ReleaseRetiredRows();
    LayoutNode *row = FavoriteRowOf(Descriptor);
    CSetupItem *item = row != nullptr && row->Widget != nullptr ? row->Widget->AsSetupItem() : nullptr;
    if (item != nullptr && item->IsFocused()) {
      RemoveFocusedFavorite();
    } else {
      RemoveFavoriteRow(row);
    }
  } else if (detail == kMenuItemOpenDetail) {
    if (const SetupControl *control = ControlOf(Descriptor)) GoToFavoriteQuestion(control);
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnFavoritesMenuRow(NodeDescriptor *Descriptor, VOID *Detail) {
  const StaticItemData *data = StaticDataOf(Descriptor);
  if (data == nullptr || data->BlockSize < sizeof(FormTabData)) return EFI_INVALID_PARAMETER;
  // A row that took the focus (a detail) shows its tree and keeps the focus, so Up and Down walk
  // the menus; an activated row hands the focus to its tree.
  ShowBranch(reinterpret_cast<const FormTabData *>(data)->FormId, Detail == nullptr);
  return EFI_SUCCESS;
}

UINTN ShowFavoritesPage(UINTN, UINTN, UINTN) {
  const LayoutNode *frame = AdvancedFrameRoot();
  if (frame == nullptr || gToolkit.Pages.ShownRoot != frame) return 0;
  OpenFavoritesEditor();
  return 0;
}

}  // namespace vexo::pages
