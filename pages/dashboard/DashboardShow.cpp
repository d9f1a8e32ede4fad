// The dashboard on screen and the way back to the frame: its boot rows made again, its
// profile, tuning and fan views brought up to date, the focus it had kept; leaving applies the
// tuning mode and the edited boot order to the cache and shows the frame on its remembered item.
#include "engine/core/SystemServices.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/TuningMode.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/board/BoardInfoNeeds.h"
#include "pages/frame/AdvancedFrame.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

// The focus to give a page root: the kept descriptor while it still names a node of the tree.
NodeDescriptor *KeptFocus(LayoutNode *Root, NodeDescriptor *Kept) {
  return Kept != nullptr && FindNodeByDescriptor(Kept, Root) != nullptr ? Kept : nullptr;
}

}  // namespace

NodeDescriptor *FocusedItemDescriptor() {
  CFocusManager *focus = GetFocusManager();
  for (CView *view = focus != nullptr ? focus->GetFocusedView() : nullptr; view != nullptr; view = view->GetParent()) {
    CWidget *widget = view->GetDelegate();
    CSetupItem *item = widget != nullptr ? widget->AsSetupItem() : nullptr;
    if (item != nullptr && HasDescriptor(item->GetEngineHandle())) return item->GetEngineHandle();
  }
  return nullptr;
}

VOID ShowDashboard(UINTN) {
  DashboardState &state = gPages.Dashboard;
  LayoutNode *root = DashboardRoot();
  if (root == nullptr) return;
  LayoutNode *stack = DashboardNodeById(kStyleBootStack);
  if (state.Shown) FreeBootPriorityRows(stack);
  BuildBootPriorityPanel();
  UpdateMemoryProfileView(FALSE);
  CheckTuningOverride();
  ReadDashboardTuningMode();
  UpdateNodeValues(root);
  root->DirtyLevel = kDirtyValue;
  ShowPage(root, KeptFocus(root, state.ReturnFocus));
  const EFI_STATUS fans = LoadFanSettings();
  if (EFI_ERROR(fans)) DebugPrint(kDebugInfo, u"Dashboard fan settings not loaded: %r\n", fans);
  RefreshDashboardFanChart();
  UpdateFanIcons(TRUE);
  UpdateTuningModeView();
  gToolkit.Pages.CurrentPage = root;
  gToolkit.Pages.CurrentFocus = root->Descriptor;
  state.Shown = TRUE;
}

VOID LeaveDashboard() {
  LayoutNode *root = DashboardRoot();
  LayoutNode *frame = AdvancedFrameRoot();
  if (root == nullptr || frame == nullptr) return;
  if (NodeDescriptor *focused = FocusedItemDescriptor(); focused != nullptr && FindNodeByDescriptor(focused, root) != nullptr)
    gPages.Dashboard.ReturnFocus = focused;
  UpdateFanIcons(FALSE);
  ApplyBootPriority();
  const EFI_STATUS tuning = SetTuningMode(gPages.DashboardTuningMode);
  if (EFI_ERROR(tuning)) DebugPrint(kDebugError, u"Tuning mode not stored: %r\n", tuning);
  NodeDescriptor *focus = KeptFocus(frame, gPages.Frame.DashboardReturnFocus);
  ShowPage(frame, focus != nullptr ? focus : frame->Descriptor);
  if (LayoutNode *page = gPages.Frame.CurrentFormPage) {
    UpdateNodeValues(page);
    RefreshNodeTree(page);
  }
  frame->DirtyLevel = kDirtyValue;
  gToolkit.Pages.CurrentPage = frame;
  gToolkit.Pages.CurrentFocus = focus != nullptr ? focus : frame->Descriptor;
}

// After "Load Optimized Defaults" on the dashboard: the profile, tuning and boot views again.
VOID ReloadDashboardAfterDefaults() {
  LayoutNode *root = DashboardRoot();
  if (root == nullptr) return;
  UpdateMemoryProfileView(FALSE);
  CheckTuningOverride();
  ReadDashboardTuningMode();
  gPages.Dashboard.TuningModePicked = 0xFF;
  UpdateTuningModeView();
  FreeBootPriorityRows(DashboardNodeById(kStyleBootStack));
  BuildBootPriorityPanel();
  UpdateNodeValues(root);
  RefreshNodeTree(root);
}

}  // namespace vexo::pages
