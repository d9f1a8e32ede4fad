/*
 * Turns requests to leave the setup or change its values into questions. The Ask routines pair a
 * preset's text with an action code, show the box and return at once; the work is done later, when
 * the box's Ok button runs that code. Saving changes has a confirmation page of its own and falls
 * back to the box when that page can't be had.
 */
#include "pages/dialogs/DialogPresets.h"

#include <iterator>

#include "engine/cache/PendingCacheNeeds.h"
#include "engine/text/MessageBoxPresets.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "update/FlashUtility.h"

namespace vexo::pages {
namespace {

using P = MessageBoxPreset;

// Nothing checks that the preset and the code belong together, so a wrong pair would ask one thing
// and do another.
VOID Ask(P Preset, UINT32 Action) { ShowMessageBoxAction(PresetTemplate(Preset), Action); }

VOID EnterFlashUtilityAction() { update::StartFlashUtility(0, 0, 0); }

// Id 8 has no row. The closing row has a null handler, so a search must test for kExitItemEnd
// before it calls anything.
constexpr ExitItem kExitItemTable[] = {
    {1, AskSaveAndExit},
    {2, AskExitWithoutSaving},
    {3, AskSaveSetupValues},
    {4, AskLoadPreviousValues},
    {5, AskLoadOptimizedDefaults},
    {6, AskSaveUserDefaults},
    {7, AskRestoreUserDefaults},
    {9, ShowSaveChangesPage},
    {10, AskResetWithoutSaving},
    {0x27, EnterFlashUtilityAction},  // the firmware update utility
    {kExitItemEnd, nullptr},
};
static_assert(std::size(kExitItemTable) == 11);

}  // namespace

VOID AskSaveSetupValues() { Ask(P::SaveSetupValues, kActionSaveSetupValues); }
VOID AskLoadPreviousValues() { Ask(P::LoadPreviousValues, kActionLoadPreviousValues); }
VOID AskLoadOptimizedDefaults() { Ask(P::LoadOptimizedDefaults, kActionLoadOptimizedDefaults); }
VOID AskSaveUserDefaults() { Ask(P::SaveUserDefaults, kActionSaveUserDefaults); }
VOID AskRestoreUserDefaults() { Ask(P::RestoreUserDefaults, kActionRestoreUserDefaults); }

// The null test matters before the pages exist: two null roots would otherwise compare equal and
// count as shown.
BOOLEAN IsFrameShown() {
  const toolkit::LayoutNode *shown = toolkit::gToolkit.Pages.ShownRoot;
  return shown != nullptr && shown == AdvancedFrameRoot();
}

BOOLEAN IsDashboardShown() {
  const toolkit::LayoutNode *shown = toolkit::gToolkit.Pages.ShownRoot;
  return shown != nullptr && shown == DashboardRoot();
}

VOID AskSaveChanges() {
  // Runs before the page test, so it takes effect even when no confirmation follows.
  ApplyBootPriority();
  if (IsFrameShown() || IsDashboardShown()) ShowSaveChangesPage();
}

VOID ShowSaveChangesPage() {
  // The root is fetched only after the release and the new build, since a pointer from an earlier
  // showing would be stale.
  ReleaseSaveChangesPage();
  BuildSaveChangesPage();
  LayoutNode *root = SaveChangesRoot();
  if (root == nullptr) {
    // No confirmation page (not built, or its build failed): the plain "Save & Exit Setup" box
    // asks instead, so F10 still saves and leaves.
    AskSaveAndExit();
    return;
  }
  LayoutNode *ok = toolkit::FindNodeById(root, 40978);
  toolkit::ShowPage(root, ok != nullptr ? ok->Descriptor : nullptr);
}

std::span<const ExitItem> ExitItemTable() { return kExitItemTable; }

}  // namespace vexo::pages

namespace vexo {

// The unnamed namespace inside pages is still reachable as pages::Ask from here, because both are
// in the same translation unit.
VOID AskSaveAndExit() { pages::Ask(MessageBoxPreset::SaveAndExit, pages::kActionSaveAndExit); }
VOID AskExitWithoutSaving() { pages::Ask(MessageBoxPreset::ExitWithoutSaving, pages::kActionExitWithoutSaving); }
VOID AskResetWithoutSaving() { pages::Ask(MessageBoxPreset::ResetWithoutSaving, pages::kActionResetWithoutSaving); }

}  // namespace vexo
