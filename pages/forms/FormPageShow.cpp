// Showing the form pages: a page of an engine page index (built on first demand) made the one
// in front with its values fresh, the tabs' page memory, the back row and Esc one level up, the
// remembered question and the help line, and the slide between two tabs' pages.
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PagesState.h"
#include "pages/board/BoardVariant.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/forms/FormPages.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/view/View.h"
#include "widgets/PageContainer.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

// Decides which form page is in front. A tab, a back row, Esc and direct calls of ShowFormPage
// share the same steps: find or build the page node, hide the others, note it as the engine's
// page, refresh its values and widgets, then bring it to the front. FrameState carries the context
// between calls: NavigationDirection and ReturnToRememberedRow are set before ShowFormPage and
// used up by it, while OnQuestionRowFocus stores the keys by which a row is found again.
constexpr UINT32 kActionQuitWithoutSaving = 2;

CView *NodeView(const LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->GetView() : nullptr;
}

const SetupPage *PageOfNode(const LayoutNode *PageNode) {
  return PageNode != nullptr && HasDescriptor(PageNode->Descriptor) ? (const SetupPage *)PageNode->Descriptor->Data
                                                                     : nullptr;
}

widgets::CPageContainer *PageContainerOf(LayoutNode *PageNode) {
  if (PageNode == nullptr || PageNode->Widget == nullptr) return nullptr;
  // The class is checked before the downcast, so a page node with another kind of widget gives
  // null instead of a wrongly typed pointer.
  if (!PageNode->Widget->IsKindOf(widgets::CPageContainer::kClass)) return nullptr;
  return static_cast<widgets::CPageContainer *>(PageNode->Widget);
}

// A node on the toolkit's skipped list can still be in FormPages; FindPageNodeByIndex uses this to
// pass over it.
BOOLEAN IsSkippedPageNode(const LayoutNode *Node) {
  for (const LayoutNode *skipped : gToolkit.Pages.SkippedPages) {
    if (skipped == Node) return TRUE;
  }
  return FALSE;
}

// The engine's current page: the one the page tick reloads and a value change refreshes.
VOID NoteEnginePage(LayoutNode *PageNode, UINT16 PageIndex) {
  PageState &pages = gToolkit.Pages;
  const SetupPage *page = PageOfNode(PageNode);
  pages.EnginePageNode = PageNode;
  pages.EnginePageIndex = PageIndex;
  // A node without a page record still becomes the current one; only the page id keeps its earlier
  // value.
  if (page != nullptr) pages.EnginePageId = page->PageId;
}

// The page's widgets made when it has none, its values read again.
VOID PreparePage(LayoutNode *PageNode, UINT16 PageIndex) {
  // Both calls work on the nodes before widgets are made, so a page shown for the first time gets
  // its widgets from nodes that are already up to date.
  UpdateNodeValues(PageNode);
  RebuildChangedControls(PageNode, PageIndex);
  if (PageNode->Widget == nullptr) {
    CreateNodeWidgets(PageNode);
    BindNodeTree(PageNode, kBindWidgets);
    BindNodeTree(PageNode, kBindValues);
  }
}

// The page in front: the one shown before kept for the slide, the form id noted.
VOID BringPageToFront(LayoutNode *PageNode) {
  FrameState &frame = gPages.Frame;
  // Saved before it is overwritten. Showing the same page again makes both pointers equal, which
  // StartFormPageAnimation tests for.
  frame.PreviousFormPage = frame.CurrentFormPage;
  frame.CurrentFormPage = PageNode;
  if (CView *view = NodeView(PageNode)) {
    view->SetVisible(TRUE);
    view->BringToFront();
  }
  // ShownFormId changes here, so OnFormTab has to compare the form ids before it calls this.
  frame.PreviousFormId = frame.ShownFormId;
  frame.ShownFormId = PageNode->Descriptor->FormId;
}

// The first focusable item of the page's rows in list order (the list's last active row is
// not where a fresh visit starts).
CView *FirstFocusableRow(LayoutNode *PageNode) {
  LayoutNode *list = FindNodeById(PageNode, kStyleFormRowList);
  for (LayoutNode *row = list != nullptr ? list->FirstChild : nullptr; row != nullptr; row = row->NextSibling) {
    CView *view = NodeView(row);
    if (view == nullptr || !view->IsVisible()) continue;
    if (view->IsFocusable()) return view;
    // A row may refuse the focus while a button or value inside it takes it, so the search goes on
    // from its first child.
    if (CView *found = view->GetFirstChild() != nullptr ? CView::FindFocusableForward(view->GetFirstChild()) : nullptr)
      return found;
  }
  return nullptr;
}

// The remembered row when asked for and still there, else the page's first focusable item.
VOID FocusPage(LayoutNode *PageNode) {
  FrameState &frame = gPages.Frame;
  CGuiManager *manager = GetGuiManager();
  CView *view = NodeView(PageNode);
  if (manager == nullptr || view == nullptr) return;
  if (frame.ReturnToRememberedRow) {
    // Cleared even if the row is not found below; otherwise the next page shown would inherit the
    // request.
    frame.ReturnToRememberedRow = FALSE;
    if (CView *row = FindRememberedRow(PageNode)) {
      FocusViewInListeners(manager, row);
      // The nearest view with a delegate, the row itself included, gets the message; if there is
      // none up the chain, nothing is sent.
      CView *holder = row;
      while (holder != nullptr && holder->GetDelegate() == nullptr) holder = holder->GetParent();
      FlushInvalidationList();
      if (holder != nullptr) holder->OnMessage(kMessageShowFocused);
      return;
    }
  }
  if (CView *first = FirstFocusableRow(PageNode)) FocusViewInListeners(manager, first);
}

LayoutNode *FindOrBuildPage(UINT16 PageIndex) {
  LayoutNode *node = FindPageNodeByIndex(PageIndex);
  if (node == nullptr) {
    BuildFormPages(PageIndex, (UINT16)(PageIndex + 1));
    // Looked up again because BuildFormPages returns nothing and may have skipped the page; the
    // result is then null.
    node = FindPageNodeByIndex(PageIndex);
  }
  return node;
}

// The frame is on screen before one of its pages is.
VOID EnsureFrameShown() {
  LayoutNode *root = gPages.Frame.Page.Root();
  // Guarded so that moving between form pages does not show the whole frame anew each time.
  if (root != nullptr && gToolkit.Pages.ShownRoot != root) ShowPage(root, nullptr);
}

FormTabData *TabDataOf(LayoutNode *Tab) {
  if (Tab == nullptr || !HasDescriptor(Tab->Descriptor)) return nullptr;
  auto *data = static_cast<FormTabData *>(Tab->Descriptor->Data);
  // A smaller block cannot hold a tab's fields, so its node is not taken for a form tab.
  return data != nullptr && data->Routines.Header.BlockSize >= sizeof(FormTabData) ? data : nullptr;
}

}  // namespace

const SetupPage *FindPageById(UINT16 PageId, UINT16 *Index) {
  const UINT32 count = PageCount(gForms.Tables);
  // The limit of 0xFFFF keeps the index within the 16 bits it is returned in. The first page with
  // the id wins, and pages without a HII handle do not count.
  for (UINT32 i = 0; i < count && i <= 0xFFFF; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (page == nullptr || page->HiiHandle == 0 || page->PageId != PageId) continue;
    // Written only on a hit, so the caller's value survives a miss.
    if (Index != nullptr) *Index = (UINT16)i;
    return page;
  }
  return nullptr;
}

const SetupPage *TopLevelPageOf(const SetupPage *Page) {
  // Up the parent links (bounded: a loop of parents ends it).
  for (UINT32 depth = 0; Page != nullptr && !IsTopLevelPage(Page) && depth < 64; ++depth) {
    const SetupPage *parent = FindPageById(Page->ParentPageId, nullptr);
    // An unknown parent ends the climb at the last page reached, so only a null argument gives a
    // null result.
    if (parent == nullptr) break;
    Page = parent;
  }
  return Page;
}

BOOLEAN IsTopLevelPage(const SetupPage *Page) {
  if (Page == nullptr) return TRUE;
  const FrameState &frame = gPages.Frame;
  // With top parent id 9 noted, a page whose parent id is 0 or 9 is top-level. Before the top
  // parent is noted, only parent id 0 counts.
  return Page->ParentPageId == 0 || (frame.HasTopParent && Page->ParentPageId == frame.TopParentPageId);
}

LayoutNode *FindPageNodeByIndex(UINT16 PageIndex) {
  for (LayoutNode *node : gPages.Frame.FormPages) {
    if (IsSkippedPageNode(node) || !HasDescriptor(node->Descriptor)) continue;
    if (node->Descriptor->PageIndex == PageIndex) return node;
  }
  return nullptr;
}

// Unlike the lookup by index, this one does not pass over pages on the toolkit's skipped list.
LayoutNode *FindPageNodeByFormId(UINT16 FormId) {
  for (LayoutNode *node : gPages.Frame.FormPages) {
    if (HasDescriptor(node->Descriptor) && node->Descriptor->FormId == FormId) return node;
  }
  return nullptr;
}

VOID HideAllFormPages() {
  for (LayoutNode *node : gPages.Frame.FormPages) {
    if (CView *view = NodeView(node)) view->SetVisible(FALSE);
  }
}

CView *FindRememberedRow(LayoutNode *PageNode) {
  if (PageNode == nullptr || !HasDescriptor(PageNode->Descriptor)) return nullptr;
  // Written by OnQuestionRowFocus: the question id first, then the device path string id. Both
  // must match for a row to count as the remembered one.
  const UINT64 *keys = PageNode->Descriptor->FocusKey;
  LayoutNode *list = FindNodeById(PageNode, kStyleFormRowList);
  for (LayoutNode *row = list != nullptr ? list->FirstChild : nullptr; row != nullptr; row = row->NextSibling) {
    const SetupControl *control = EngineControlOf(row->Descriptor);
    if (control == nullptr || row->Descriptor->SubKind != kSubKindRow) continue;
    if (control->QuestionId != keys[0] || control->DevicePathStringId != keys[1]) continue;
    CView *view = NodeView(row);
    // The first matching row decides. Without a view the result is null, and FocusPage falls back
    // to the first focusable item.
    if (view == nullptr) return nullptr;
    if (view->IsFocusable()) return view;
    return view->GetFirstChild() != nullptr ? CView::FindFocusableForward(view->GetFirstChild()) : nullptr;
  }
  return nullptr;
}

// Stores the shown page in the tab it belongs to, so that the tab reopens it. If page 12 lies two
// levels below a tab's form, that tab remembers 12 and not its own top page. In favourites mode
// the favourites tab remembers it, whatever the page's parents are.
VOID SetTabPageIndex(UINT16 PageIndex) {
  FrameState &frame = gPages.Frame;
  UINT16 formId = kFavoritesFormId;
  if (!frame.FavoritesTabMode) {
    const SetupPage *page = TopLevelPageOf(PageAt(gForms.Tables, PageIndex));
    if (page == nullptr) return;
    formId = page->FormId;
  }
  for (LayoutNode *tab : frame.Tabs) {
    FormTabData *data = TabDataOf(tab);
    if (data == nullptr || data->FormId != formId) continue;
    data->Routines.SelectedIndex = PageIndex;
    return;
  }
}

// Has to run before BringPageToFront moves the two pointers on, as a page still sliding could then
// no longer be reached through them.
VOID StopFormPageAnimations() {
  const FrameState &frame = gPages.Frame;
  if (auto *page = PageContainerOf(frame.PreviousFormPage)) page->StopPageSlide();
  if (auto *page = PageContainerOf(frame.CurrentFormPage)) page->StopPageSlide();
}

VOID StartFormPageAnimation() {
  const FrameState &frame = gPages.Frame;
  // When previous and current are the same page there is nothing to fade out, and the container is
  // only started once, below.
  if (auto *previous = PageContainerOf(frame.PreviousFormPage); previous != nullptr && frame.PreviousFormPage != frame.CurrentFormPage) {
    previous->StopPageSlide();
    previous->SetFadeOut(TRUE);
    previous->StartPageSlide();
  }
  if (auto *current = PageContainerOf(frame.CurrentFormPage)) {
    current->SetFadeOut(FALSE);
    current->StartPageSlide();
  }
  CGuiManager *manager = GetGuiManager();
  if (manager != nullptr && manager->AnimationRequest) {
    // Cleared before the event is raised, so the same request is not answered twice.
    manager->AnimationRequest = FALSE;
    RaiseGuiEvent(manager, kGuiEventAnimation);
  }
}

LayoutNode *ShowFormPage(UINT16 PageIndex) {
  StopFormPageAnimations();
  LayoutNode *node = FindOrBuildPage(PageIndex);
  // Nothing has been hidden or counted yet, so a page that cannot be built leaves the present one
  // in view.
  if (node == nullptr) return nullptr;
  FrameState &frame = gPages.Frame;
  if (frame.FavoritesTabMode) {
    // Direction 0 means deeper, anything else means back. Opening a page from the favourites list
    // gives depth 1, a submenu in it 2, and going back from there 1 again; the test below keeps
    // the depth from dropping under 0.
    if (frame.NavigationDirection == 0) ++frame.FavoritesDepth;
    else if (frame.FavoritesDepth > 0) --frame.FavoritesDepth;
  }
  // Used up here, so a later call that sets no direction counts as going deeper.
  frame.NavigationDirection = 0;
  EnsureFrameShown();
  HideAllFormPages();
  SetTabPageIndex(PageIndex);
  gToolkit.Pages.CurrentFocus = node->Descriptor;
  NoteEnginePage(node, PageIndex);
  PreparePage(node, PageIndex);
  // The whole frame is refreshed here, while OnFormTab refreshes just the page.
  RefreshNodeTree(frame.Page.Root());
  BringPageToFront(node);
  // Must follow PreparePage, which makes the widgets that the focus search walks.
  FocusPage(node);
  return node;
}

EFI_STATUS OnFormTab(NodeDescriptor *Descriptor, VOID *Detail) {
  auto *data = HasDescriptor(Descriptor) ? static_cast<FormTabData *>(Descriptor->Data) : nullptr;
  if (data == nullptr || data->Routines.Header.BlockSize < sizeof(FormTabData)) return EFI_INVALID_PARAMETER;
  FrameState &frame = gPages.Frame;
  // Cleared for whichever tab was used. OnFavoritesTab calls this routine and sets the mode again
  // afterwards, so it must not set it before the call.
  frame.FavoritesTabMode = FALSE;
  HideAllFormPages();
  StopFormPageAnimations();
  // The page last shown under this tab, as SetTabPageIndex left it, which may be a sub-page.
  const UINT16 index = data->Routines.SelectedIndex;
  LayoutNode *node = FindOrBuildPage(index);
  if (node == nullptr) return EFI_NOT_FOUND;
  gToolkit.Pages.CurrentFocus = Descriptor;
  NoteEnginePage(node, index);
  PreparePage(node, index);
  RefreshNodeTree(node);
  const BOOLEAN otherForm = node->Descriptor->FormId != frame.ShownFormId;
  BringPageToFront(node);
  // A tab that took the focus shows its page and keeps the focus, so Left and Right walk the
  // tabs; a tab that was activated hands the focus to its page.
  if (Detail == nullptr) FocusPage(node);
  // No slide when the tab brings up the form that is already shown, or while TabSelecting is set.
  if (IsPageAnimationOn() && !frame.TabSelecting && otherForm) StartFormPageAnimation();
  frame.FrameFocus = Descriptor;
  return EFI_SUCCESS;
}

EFI_STATUS OnBackRow(NodeDescriptor *Descriptor, VOID *) {
  auto *data = HasDescriptor(Descriptor) ? static_cast<BackRowData *>(Descriptor->Data) : nullptr;
  if (data == nullptr || data->Routines.Header.BlockSize < sizeof(BackRowData)) return EFI_INVALID_PARAMETER;
  FrameState &frame = gPages.Frame;
  // Set before ShowFormPage, which reads it to count FavoritesDepth down instead of up.
  frame.NavigationDirection = 1;
  UINTN index = 0;
  // Depth 1 is a page opened straight from the favourites list, so the way back leads to the list
  // and not to the page's parent in the setup tree.
  if (frame.FavoritesTabMode && frame.FavoritesDepth == 1) {
    if (FindPageByFormId(kFavoritesFormId, &index) != nullptr) ShowFormPage((UINT16)index);
    return EFI_SUCCESS;
  }
  UINT16 parent = 0;
  if (FindPageById(data->ParentPageId, &parent) == nullptr) return EFI_NOT_FOUND;
  // Set after the last early return, so the request cannot stay behind for some other page.
  frame.ReturnToRememberedRow = TRUE;
  ShowFormPage(parent);
  return EFI_SUCCESS;
}

VOID GoBackFromFormPage() {
  FrameState &frame = gPages.Frame;
  // No descriptor is passed in, so the page to leave is the one NoteEnginePage recorded last.
  const SetupPage *page = PageAt(gForms.Tables, gToolkit.Pages.EnginePageIndex);
  frame.NavigationDirection = 1;
  UINTN favorites = 0;
  if (frame.FavoritesTabMode && frame.FavoritesDepth == 1 && FindPageByFormId(kFavoritesFormId, &favorites) != nullptr) {
    ShowFormPage((UINT16)favorites);
    return;
  }
  UINT16 parent = 0;
  if (page != nullptr && !IsTopLevelPage(page) && FindPageById(page->ParentPageId, &parent) != nullptr) {
    frame.ReturnToRememberedRow = TRUE;
    ShowFormPage(parent);
    return;
  }
  // Reached on a top-level page, or when no page or parent is found: there is no level left to go
  // up to.
  AskQuitWithoutSaving(kActionQuitWithoutSaving);
}

VOID OnQuestionRowFocus(NodeDescriptor *Descriptor, BOOLEAN Clear) {
  SetupControl *control = EngineControlOf(Descriptor);
  LayoutNode *help = FrameNodeById(kStyleHelpLine);
  if (control == nullptr || help == nullptr) return;
  // The help line shows the question's help through a descriptor of the frame's own.
  FrameState &frame = gPages.Frame;
  // The test keeps the frame's own descriptor from being saved as the original on the next change
  // of focus.
  if (help->Descriptor != &frame.HelpDescriptor) {
    frame.HelpOriginal = help->Descriptor;
    help->Descriptor = &frame.HelpDescriptor;
  }
  NodeDescriptor &line = frame.HelpDescriptor;
  // String ids 0 and 0xFFFF both count as no help; the line then gets no control as its data.
  const BOOLEAN hasHelp = !Clear && control->HelpStringId != 0 && control->HelpStringId != 0xFFFF;
  line.Kind = kDescriptorEngineControl;
  line.SubKind = kSubKindHelp;
  line.Data = hasHelp ? control : nullptr;
  help->ValueKind = Code(ValueKind::Text);
  help->DisplayFormat = Code(DisplayFormat::TextLimits);
  // Only ever raised, so a stronger refresh that is already pending is not lost.
  if (help->DirtyLevel < kDirtyValue) help->DirtyLevel = kDirtyValue;
  if (help->Widget != nullptr) RefreshNodeTree(help);
  // Clearing touches the help line alone. The remembered keys stay, so the row can still be found
  // on return.
  if (Clear) return;
  if (LayoutNode *current = frame.CurrentFormPage; current != nullptr && HasDescriptor(current->Descriptor)) {
    current->Descriptor->FocusKey[0] = control->QuestionId;
    current->Descriptor->FocusKey[1] = control->DevicePathStringId;
  }
}

VOID FreeFormPages() {
  FrameState &frame = gPages.Frame;
  for (LayoutNode *node : frame.FormPages) {
    // Unlinked first, so that the page area keeps no pointer to a freed node.
    if (node->Parent != nullptr) RemoveChildNode(node->Parent, node);
    FreeNodeTree(node);
  }
  frame.FormPages.clear();
  // Both point into the trees just freed, and the animation and focus routines test them for null.
  frame.CurrentFormPage = nullptr;
  frame.PreviousFormPage = nullptr;
}

}  // namespace vexo::pages

namespace vexo::toolkit {

VOID FormPageRowRoutine(NodeDescriptor *Descriptor) { pages::OnQuestionRowFocus(Descriptor, FALSE); }

// Despite its name, this takes a page index, not a page id.
LayoutNode *FindPageNodeById(UINT16 PageIndex) { return pages::FindPageNodeByIndex(PageIndex); }

BOOLEAN IsTopLevelFormPage(const SetupPage *Page) { return pages::IsTopLevelPage(Page); }

}  // namespace vexo::toolkit
