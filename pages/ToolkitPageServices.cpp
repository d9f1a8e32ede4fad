// What the toolkit's node code asks of the pages' dialogs: the resident pages by the order a
// refresh takes them, the values of the visible pages recomputed, the exit items, the message
// box's confirmations and the end of a modal dialog.
#include <iterator>

#include "engine/text/MessageBoxPresets.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/dialogs/DialogPresets.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/dialogs/PageSlots.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {
namespace {

constexpr ResidentPage kRefreshOrder[kResidentPageCount] = {ResidentPage::Start, ResidentPage::Password,
                                                             ResidentPage::PopupList, ResidentPage::MessageBox};

VOID UpdateAndShowValues(LayoutNode *Root) {
  if (Root == nullptr) return;
  UpdateNodeValues(Root);
  RefreshNodeTree(Root);
}

}  // namespace

LayoutNode *ResidentPageRoot(UINTN Index) {
  return Index < std::size(kRefreshOrder) ? pages::ResidentRoot(kRefreshOrder[Index]) : nullptr;
}

// The dashboard, the fan page and the favourites join this list as they are built.
VOID RefreshVisiblePages() {
  UpdateAndShowValues(pages::AdvancedFrameRoot());
  UpdateAndShowValues(pages::DashboardRoot());
}

ExitItemHandler FindExitItemHandler(UINT32 Id) {
  for (const pages::ExitItem &item : pages::ExitItemTable()) {
    if (item.Id == pages::kExitItemEnd) break;
    if (item.Id == Id) return item.Handler;
  }
  return nullptr;
}

VOID AskSaveAndReset() {
  pages::ShowMessageBoxAction(PresetTemplate(MessageBoxPreset::SaveAndReset), pages::kActionSaveAndReset);
}

VOID ShowLaunchWarning() {
  pages::ShowMessageBoxAction(PresetTemplate(MessageBoxPreset::SecureBootWarning), pages::kActionBackToPage);
}

VOID AskQuitWithoutSaving(UINT32 Action) {
  pages::ShowMessageBoxAction(PresetTemplate(MessageBoxPreset::ExitWithoutSaving), Action);
}

VOID AskSaveAndExitSetup(UINT32 Action) {
  pages::ShowMessageBoxAction(PresetTemplate(MessageBoxPreset::SaveAndExit), Action);
}

VOID EndModalDialog() {
  if (CGuiManager *manager = GetGuiManager()) manager->ModalQuitFlag = TRUE;
}

}  // namespace vexo::toolkit
