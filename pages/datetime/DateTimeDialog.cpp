/*
 * Runs the date and time dialog on one shared time buffer, which the fields show and edit. Opening
 * fills it from the clock and rebuilds the page; while the Live flag is set, each tick reads the
 * clock again. An edit clears the flag, and saving writes the buffer to the clock and returns to
 * the page that was current.
 */
#include "pages/datetime/DateTimeDialog.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/SystemServices.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/datetime/DateTimeLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;

DateTimeState &State() { return gPages.DateTime; }

// The dialog's time buffer (the toolkit's date fields show and store its parts).
EFI_TIME &Buffer() { return gToolkit.Pages.EditedTime; }

VOID RefreshFields() {
  LayoutNode *root = DateTimeRoot();
  if (root == nullptr) return;
  toolkit::UpdateNodeValues(root);
  toolkit::RefreshNodeTree(root);
}

// Reads into a local first, so a failed read leaves the buffer's last time in place.
VOID ReadClock() {
  EFI_TIME now{};
  if (!EFI_ERROR(gRT->GetTime(&now, nullptr))) Buffer() = now;
}

}  // namespace

VOID BuildDateTimePage() {
  const EFI_STATUS status = RebuildStaticPage(DateTimePageTable(), &State().Page, nullptr);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Date and time dialog not built: %r\n", status);
}

VOID ReleaseDateTimePage() { ReleaseStaticPage(&State().Page); }

toolkit::LayoutNode *DateTimeRoot() { return State().Page.Root(); }

VOID OpenDateTimeDialog() {
  State().Live = TRUE;
  ReadClock();
  ReleaseDateTimePage();
  BuildDateTimePage();
  if (LayoutNode *root = DateTimeRoot()) toolkit::ShowPage(root, nullptr);
}

EFI_STATUS OnDateTimeTick(NodeDescriptor *, VOID *) {
  if (!State().Live) return EFI_SUCCESS;
  ReadClock();
  RefreshFields();
  return EFI_SUCCESS;
}

EFI_STATUS OnDateTimeField(NodeDescriptor *, VOID *Detail) {
  if (Detail != nullptr) {
    // Without this the next tick would overwrite the edit with the clock's time.
    State().Live = FALSE;
    return EFI_SUCCESS;
  }
  RefreshFields();
  return EFI_SUCCESS;
}

EFI_STATUS SaveDateTime(NodeDescriptor *, VOID *) {
  // The year keeps the day while it is edited; the clock takes only a real date.
  EFI_TIME time = Buffer();
  // Day 31 with April selected is saved as 30. The limit is applied to a copy, so a refused save
  // leaves the edited fields untouched.
  const UINT8 last = toolkit::MonthLength(time.Year, time.Month);
  if (time.Day > last) time.Day = last;
  const EFI_STATUS status = gRT->SetTime(&time);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"SetTime refused the edited time: %r\n", status);
    return status;
  }
  Buffer() = time;
  State().Live = FALSE;
  toolkit::ShowPage(gToolkit.Pages.CurrentPage, gToolkit.Pages.CurrentFocus);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
