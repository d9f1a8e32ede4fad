// The advanced frame's build: its layout (without the logo when the board item flag asks), the
// tab bar with one tab per top-level engine page, the hardware panel and the first form pages;
// the frame's services to the session (its root, its tab of a form, its release).
#include "pages/frame/AdvancedFrame.h"

#include <iterator>

#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/PageRoutines.h"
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

namespace vexo::pages {
namespace {

using namespace toolkit;

// Builds the advanced frame from its layout table, hangs one tab on the tab bar for each page that
// qualifies, adds the FAQ box, the hardware panel and the first form pages, and later takes them
// down again. The state is in gPages.Frame, whose Built flag makes a second build or a second free
// do nothing. Each tab carries its page's index and ids in its descriptor data, which
// SelectTabByFormId searches to focus the tab and show its page. The engine's page tables must be
// filled before the build, as the tabs are made from them there.
constexpr UINT32 kTabKey = 0x7019;
constexpr UINT32 kPageHiddenFlag = 0x1;
// The forms whose pages the frame builds at once, in this order.
constexpr UINT16 kFirstBuiltForms[] = {10001, 10004, 10009, 10010, 10003, 10013, 10015, 10017, 10018};

// Whether the page is a tab's: shown, with a package, its parent the form-10001 page (once met)
// or none.
BOOLEAN IsTabPage(const SetupPage *Page, BOOLEAN HaveParent, UINT16 ParentId) {
  if (Page == nullptr || Page->HiiHandle == 0 || Page->FormId == kTopParentFormId) return FALSE;
  if ((Page->PageFlags & kPageHiddenFlag) != 0) return FALSE;
  // With the form-10001 page's id at 5, a page whose parent is 0 or 5 gets a tab, and one whose
  // parent is 7 is a sub-page and gets none.
  return Page->ParentPageId == 0 || (HaveParent && Page->ParentPageId == ParentId);
}

LayoutNode *NewTab(const SetupPage *Page, UINT16 Index) {
  LayoutNode *tab = NewStaticNode(kSubKindFormTab, sizeof(FormTabData));
  if (tab == nullptr) return nullptr;
  tab->WidgetKind = Code(WidgetKind::Button);
  tab->ValueKind = Code(ValueKind::Text);
  tab->StyleId = kStyleTabButton;
  tab->Key = kTabKey;
  tab->WantsCallback = 1;
  auto *data = static_cast<FormTabData *>(tab->Descriptor->Data);
  const StaticItemRoutine routine = Page->FormId == kFavoritesFormId ? OnFavoritesTab : OnFormTab;
  data->Routines.NotifyRoutine = (UINT64)(UINTN)routine;
  data->Routines.SelectedIndex = Index;
  if (const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex)) data->FormSetGuid = set->FormSetGuid;
  data->FormId = Page->FormId;
  data->PageId = Page->PageId;
  data->ParentPageId = Page->ParentPageId;
  return tab;
}

FormTabData *TabData(LayoutNode *Tab) { return static_cast<FormTabData *>(Tab->Descriptor->Data); }

}  // namespace

EFI_STATUS BuildAdvancedFrameLayout() {
  LayoutRecord rows[kFrameRowCount + 1] = {};
  const std::span<const LayoutRecord> table = AdvancedFrameLayoutTable();
  for (UINTN i = 0; i < table.size(); ++i) rows[i] = table[i];
  // The count takes in the all-zero end row, and count - 1 leaves it out again below: 37 gives 36
  // records, or 35 once the logo's row is removed.
  UINT32 count = kFrameRowCount + 1;  // with the end row
  if (gToolkit.Session.BoardItemFlag != 0) {
    const UINT32 logo = kFrameLogoKey;
    EFI_STATUS status = RemoveLayoutRecordsById(rows, &count, &logo, 1);
    if (EFI_ERROR(status)) return status;
  }
  const StaticPageTable page = {std::span<const LayoutRecord>(rows, count - 1), AdvancedFrameRules(), kFrameRootSubKind,
                                AdvancedFrameStyleTable(), (UINT16)sizeof(StaticItemRoutines)};
  return BuildStaticPage(page, &gPages.Frame.Page);
}

VOID BuildTabBar() {
  FrameState &frame = gPages.Frame;
  LayoutNode *bar = FrameNodeById(kStyleTabBar);
  if (bar == nullptr) return;
  const UINT32 count = PageCount(gForms.Tables);
  BOOLEAN haveParent = FALSE;
  UINT16 parentId = 0;
  // The order of the table matters: a page that names the form-10001 page as its parent gets a tab
  // only if it comes after that page. The bound at 0xFFFF keeps the index within the UINT16 a tab
  // stores.
  for (UINT32 i = 0; i < count && i <= 0xFFFF; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (page == nullptr || page->HiiHandle == 0) continue;
    if (page->FormId == kTopParentFormId) {
      haveParent = TRUE;
      parentId = page->PageId;
      continue;
    }
    if (!IsTabPage(page, haveParent, parentId)) continue;
    LayoutNode *tab = NewTab(page, (UINT16)i);
    if (tab == nullptr) break;
    frame.Tabs.push_back(tab);
    AppendChildNode(bar, tab);
  }
  ApplyStyleTable(bar, TabBarStyleTable());
}

VOID BuildAdvancedFrame() {
  FrameState &frame = gPages.Frame;
  if (frame.Built) return;
  frame.CurrentFormPage = nullptr;
  frame.PreviousFormPage = nullptr;
  if (EFI_ERROR(BuildAdvancedFrameLayout())) return;
  // Set before the later builders run, because AdvancedFrameRoot returns null until then. A failed
  // layout leaves it FALSE, so a later call tries again.
  frame.Built = TRUE;
  BuildTabBar();
  BuildAdvancedFaqPage();
  BuildHardwareMonitorPanel();
  for (UINT16 formId : kFirstBuiltForms) {
    UINTN index = 0;
    if (FindPageByFormId(formId, &index) == nullptr) continue;
    BuildFormPages((UINT16)index, (UINT16)(index + 1));
  }
  gToolkit.Pages.FrameRoot = frame.Page.Root();
}

LayoutNode *AdvancedFrameRoot() { return gPages.Frame.Built ? gPages.Frame.Page.Root() : nullptr; }

VOID SelectTabByFormId(UINT16 FormId) {
  FrameState &frame = gPages.Frame;
  // Marks the focus change as made by code while the tab's routine may run. The loop is left with
  // break, not return, so that the mark is cleared on each path.
  frame.TabSelecting = TRUE;
  for (LayoutNode *tab : frame.Tabs) {
    if (TabData(tab)->FormId != FormId) continue;
    CView *view = tab->Widget != nullptr ? tab->Widget->GetView() : nullptr;
    if (view == nullptr) break;
    FocusViewInListeners(GetGuiManager(), view);
    FlushInvalidationList();
    // The tab's page is shown even when the tab had the focus already.
    if (frame.CurrentFormPage == nullptr || frame.ShownFormId != FormId || !HasDescriptor(frame.CurrentFormPage->Descriptor) ||
        frame.CurrentFormPage->Descriptor->FormId != FormId) {
      UINT16 focused = 1;
      OnFormTab(tab->Descriptor, &focused);
    }
    break;
  }
  frame.TabSelecting = FALSE;
}

UINT16 CurrentFormId() { return gPages.Frame.ShownFormId; }
VOID SetPreviousFormId(UINT16 FormId) { gPages.Frame.PreviousFormId = FormId; }

VOID FreeAdvancedFrame() {
  FrameState &frame = gPages.Frame;
  if (!frame.Built) return;
  // The help line may be borrowing the descriptor held in the frame's state. Its own one goes back
  // first, so that ReleaseStaticPage finds the node as it was built.
  if (LayoutNode *help = FrameNodeById(kStyleHelpLine); help != nullptr && help->Descriptor == &frame.HelpDescriptor) {
    help->Descriptor = frame.HelpOriginal;
  }
  FreeFormPages();
  for (auto *nodes : {&frame.Tabs, &frame.PanelNodes}) {
    for (LayoutNode *node : *nodes) {
      // Unlinked before it is freed, or the tab bar or panel would still point at it when the
      // static page is released.
      if (node->Parent != nullptr) RemoveChildNode(node->Parent, node);
      FreeNodeTree(node);
    }
    nodes->clear();
  }
  ReleaseAdvancedFaqPage();
  if (gToolkit.Pages.FrameRoot == frame.Page.Root()) gToolkit.Pages.FrameRoot = nullptr;
  ReleaseStaticPage(&frame.Page);
  frame.Built = FALSE;
}

VOID ForgetFrameWidgets() {
  if (LayoutNode *root = AdvancedFrameRoot()) DetachNodeWidgets(root);
}

}  // namespace vexo::pages

namespace vexo::toolkit {

BOOLEAN IsAdvancedFrameCurrent() {
  const LayoutNode *root = pages::AdvancedFrameRoot();
  // The null test keeps an unbuilt frame from matching a ShownRoot that is null too.
  return root != nullptr && gToolkit.Pages.ShownRoot == root;
}

}  // namespace vexo::toolkit
