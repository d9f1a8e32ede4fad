/*
 * Runs two list popups, the save confirmation and the last-modified log, from building through
 * filling to release. Each page is built from its static table, and its list routine loads the
 * texts when called with index -1. Filling the save list also prepares the pending log, which
 * CommitAndExit later writes once the settings are saved. Pages, texts and lines share
 * gPages.SaveChanges.
 */
#include "pages/savechanges/SaveChangesPage.h"

#include "engine/core/SystemServices.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/savechanges/ChangeLines.h"
#include "pages/savechanges/EventLog.h"
#include "pages/savechanges/ListTexts.h"
#include "pages/savechanges/SaveChangesLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;

SaveChangesState &State() { return gPages.SaveChanges; }

// Only the fill (index -1) asks for the list's texts.
BOOLEAN IsFill(const VOID *Index) { return Index != nullptr && *static_cast<const INT32 *>(Index) == -1; }

// The page goes before the texts, because its list node holds the address of their array.
VOID ReleasePage(StaticPage *Page, ListTexts *Texts) {
  ReleaseStaticPage(Page);
  FreeListTexts(Texts);
}

}  // namespace

VOID BuildSaveChangesPage() {
  const EFI_STATUS status = RebuildStaticPage(SaveChangesPageTable(), &State().SavePage, nullptr);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Save confirmation not built: %r\n", status);
}

VOID ReleaseSaveChangesPage() { ReleasePage(&State().SavePage, &State().SaveList); }

toolkit::LayoutNode *SaveChangesRoot() { return State().SavePage.Root(); }

VOID BuildLastModifiedPage() {
  const EFI_STATUS status = RebuildStaticPage(LastModifiedPageTable(), &State().LastModifiedPage, nullptr);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Last-modified popup not built: %r\n", status);
}

VOID ReleaseLastModifiedPage() { ReleasePage(&State().LastModifiedPage, &State().LogList); }

toolkit::LayoutNode *LastModifiedRoot() { return State().LastModifiedPage.Root(); }

// Rebuilt on each showing instead of reused; if the build leaves no root, nothing is shown.
VOID ShowLastModifiedPopup() {
  ReleaseLastModifiedPage();
  BuildLastModifiedPage();
  if (LayoutNode *root = LastModifiedRoot()) toolkit::ShowPage(root, nullptr);
}

EFI_STATUS LoadPendingChanges(NodeDescriptor *Descriptor, VOID *Index) {
  if (!IsFill(Index)) return EFI_SUCCESS;
  SaveChangesState &state = State();
  // RecordLastModified appends, so lines left from an earlier fill must go first.
  FreeChangeLines();
  const EFI_STATUS recorded = RecordLastModified();
  // The lines found before the error are still shown, but the pending log is then empty and Ok
  // writes none.
  if (EFI_ERROR(recorded)) DebugPrint(kDebugError, u"Change list incomplete: %r\n", recorded);
  FreeListTexts(&state.SaveList);
  EFI_STATUS status = EFI_SUCCESS;
  if (state.ChangeLines.empty()) status = AppendListText(&state.SaveList, kNoChangesText);
  for (UINTN i = 0; i < state.ChangeLines.size() && !EFI_ERROR(status); ++i) {
    status = AppendListText(&state.SaveList, state.ChangeLines[i]);
  }
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Change list not shown whole: %r\n", status);
  SetListData(Descriptor, state.SaveList);
  // The list and the pending log hold their own copies, so the lines are no longer needed.
  FreeChangeLines();
  return EFI_SUCCESS;
}

EFI_STATUS LoadLastModifiedLog(NodeDescriptor *Descriptor, VOID *Index) {
  if (!IsFill(Index)) return EFI_SUCCESS;
  ListTexts &texts = State().LogList;
  FreeListTexts(&texts);
  // A missing, unreadable or partly loaded log falls back to the single no-changes line.
  if (EFI_ERROR(ReadEventLogLines(&texts)) || texts.Count == 0) {
    FreeListTexts(&texts);
    AppendListText(&texts, kNoChangesText);
  }
  SetListData(Descriptor, texts);
  return EFI_SUCCESS;
}

EFI_STATUS CommitAndExit(NodeDescriptor *, VOID *) {
  ApplyDashboardChoices();
  // A failed save ends here: the log is not written, and neither quit nor reset is requested.
  if (EFI_ERROR(SaveSettingsOrShowFailure())) {
    ReturnToCurrentPage(nullptr, nullptr);
    return EFI_SUCCESS;
  }
  // The log is a record, not a setting: a failed write is reported and the exit goes on.
  const EFI_STATUS logged = WritePendingLog();
  // EFI_NOT_STARTED only means that nothing had changed, so it is not reported.
  if (EFI_ERROR(logged) && logged != EFI_NOT_STARTED) DebugPrint(kDebugError, u"BiosEventLog not written: %r\n", logged);
  SaveFavoritesList();
  SaveStartPageOrder();
  if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) manager->QuitFlag = TRUE;
  gToolkit.Session.ResetRequested = TRUE;
  return EFI_SUCCESS;
}

// Cancel changes no setting and leaves the pending log as it is; the next fill replaces it.
EFI_STATUS ReturnToCurrentPage(NodeDescriptor *, VOID *) {
  const toolkit::PageState &pages = gToolkit.Pages;
  toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
