// The dashboard's buttons: optimized defaults, save and exit, the boot menu, the fan page, the
// way back to the frame, and the FAQ panel that the pointer on "Search on FAQ" raises. Each
// records its item as the focus on activation; the tool buttons' tooltips and popups are the
// frame's routines, which act on the page whose button called them.
#include "engine/core/SystemServices.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/bootmenu/BootMenuPage.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/dialogs/DialogPresets.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr UINT32 kFaqButtonKey = 0xB07D;

// Activation carries no detail; the pointer's coming and going do.
BOOLEAN Activated(NodeDescriptor *Descriptor, VOID *Detail) {
  if (Detail != nullptr) return FALSE;
  gToolkit.Pages.CurrentFocus = Descriptor;
  return TRUE;
}

StaticPage &FaqPage() { return gPages.Dashboard.FaqPage; }

CView *FaqView() {
  LayoutNode *root = FaqPage().Root();
  return root != nullptr && root->Widget != nullptr ? root->Widget->GetView() : nullptr;
}

// The panel's widgets are made and bound by showing its tree once; the dashboard comes back
// over it with its focus.
BOOLEAN EnsureFaqWidgets() {
  if (FaqView() != nullptr) return TRUE;
  LayoutNode *root = FaqPage().Root();
  LayoutNode *dashboard = DashboardRoot();
  if (root == nullptr || dashboard == nullptr) return FALSE;
  ShowPage(root, nullptr);
  ShowPage(dashboard, gToolkit.Pages.CurrentFocus);
  return FaqView() != nullptr;
}

}  // namespace

EFI_STATUS OnDashboardDefault(NodeDescriptor *Descriptor, VOID *Detail) {
  if (Activated(Descriptor, Detail) && (IsFrameShown() || IsDashboardShown())) AskLoadOptimizedDefaults();
  return EFI_SUCCESS;
}

EFI_STATUS OnDashboardSaveButton(NodeDescriptor *Descriptor, VOID *Detail) {
  if (Activated(Descriptor, Detail)) AskSaveChanges();
  return EFI_SUCCESS;
}

EFI_STATUS OnDashboardBootMenuButton(NodeDescriptor *Descriptor, VOID *Detail) {
  if (!Activated(Descriptor, Detail)) return EFI_SUCCESS;
  const EFI_STATUS status = ShowBootMenu();
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Boot menu not shown: %r\n", status);
  return EFI_SUCCESS;
}

EFI_STATUS OnDashboardFanButton(NodeDescriptor *Descriptor, VOID *Detail) {
  if (Activated(Descriptor, Detail)) OpenFanTuningPage();
  return EFI_SUCCESS;
}

EFI_STATUS OnDashboardAdvancedButton(NodeDescriptor *Descriptor, VOID *Detail) {
  if (Activated(Descriptor, Detail)) LeaveDashboard();
  return EFI_SUCCESS;
}

BOOLEAN IsDashboardFaqButton(NodeDescriptor *Descriptor) {
  const StaticPage &page = gPages.Dashboard.Page;
  for (UINT32 i = 0; i < page.Count; ++i) {
    if (page.Nodes[i].Key == kFaqButtonKey) return page.Nodes[i].Descriptor == Descriptor;
  }
  return FALSE;
}

VOID RaiseDashboardFaq(BOOLEAN Front) {
  if (!EnsureFaqWidgets()) return;
  if (Front)
    FaqView()->BringToFront();
  else
    FaqView()->SendToBack();
  FaqView()->InvalidateContent();
}

VOID ShowDashboardFaq() {
  LayoutNode *root = FaqPage().Root();
  LayoutNode *current = gToolkit.Pages.CurrentPage;
  if (root == nullptr) return;
  ShowPage(root, nullptr);
  if (current != nullptr) ShowPage(current, gToolkit.Pages.CurrentFocus);
  if (CView *view = FaqView()) view->BringToFront();
}

}  // namespace vexo::pages
