// What the engine rows and the node widgets ask of the graphical pages: the form page's row
// routine, its page nodes, the resident pages, the exit items and the on-screen keyboard's
// placement (the pages define them; PendingPageNodeNeeds.cpp holds those still to come).
#pragma once

#include <uefi/Uefi.h>

#include "pages/PageServices.h"
#include "pages/popup/PopupList.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

// The routine a question row keeps: shows the question's help in the frame's help pane.
VOID FormPageRowRoutine(NodeDescriptor *Descriptor);
// The advanced-mode page node of the engine page index, or null.
LayoutNode *FindPageNodeById(UINT16 PageIndex);
// Whether the engine page is a top-level page of the frame: its parent is 0 or the form-10001
// page.
BOOLEAN IsTopLevelFormPage(const SetupPage *Page);
// True while the advanced frame is the current page.
BOOLEAN IsAdvancedFrameCurrent();
// The resident pages that have widgets, in the order a refresh of every page takes them (the
// start page, the password dialog, the popup list, the message box); null where none exists.
inline constexpr UINTN kResidentPageCount = 4;
LayoutNode *ResidentPageRoot(UINTN Index);
// UpdateNodeValues on the frame's visible pages.
VOID RefreshVisiblePages();
// The handler of a legacy action id of the setup's exit items, or null.
using ExitItemHandler = VOID (*)();
ExitItemHandler FindExitItemHandler(UINT32 Id);
// The message box's "Save configuration and reset?" (preset 9) and the "WARNING" on enabling
// an EFI shell under Secure Boot (preset 20), shown after a failed launch.
VOID AskSaveAndReset();
VOID ShowLaunchWarning();
// The on-screen keyboard after a page change: toggled away for the dialog pages and back
// after them, re-placed for the others.
VOID UpdateKeyboardForPage(LayoutNode *Root);

// The pages' own services the events call: the question page of an engine page index shown
// (null when it cannot be built), the popup-list page and the password dialog rebuilt.
using pages::BuildPasswordPage;
using pages::BuildPopupListPage;
using pages::ShowFormPage;
// Esc on the frame: back a level (the remembered row focused again), or at the top the
// "Exit Without Saving" question.
using pages::GoBackFromFormPage;
// The engine one-of's options handed to the popup list's list box (any other descriptor, or
// none, hands the list back to the caller's items); the password dialog bound to the engine
// password control, and a typed character (0x20-0x7E) appended to its focused buffer or, for
// code 12, the last one removed.
VOID SetPopupListData(LayoutNode *Root, NodeDescriptor *Descriptor);
// The popup list's list node (sub-kind 0x1001E) and its entries: the texts of the shown items as
// an option-list record, or null.
inline constexpr UINT32 kSubKindPopupList = 0x1001E;
// A drop-down popup's list node (sub-kind 0x1002A): the same self-filling block; its value is
// the block's selected index and a chosen row goes to the block's routine.
inline constexpr UINT32 kSubKindDropList = 0x1002A;
using pages::PopupListEntries;
VOID SetPasswordDialogData(LayoutNode *Root, NodeDescriptor *Descriptor);
VOID PasswordDialogKey(LayoutNode *Root, NodeDescriptor *Descriptor, CHAR16 Character);
// The message box's confirmations; Ok performs the action: "Exit Without Saving" / "Quit
// without saving?" and "Save & Exit Setup" / "Save configuration and exit?".
VOID AskQuitWithoutSaving(UINT32 Action);
VOID AskSaveAndExitSetup(UINT32 Action);
// Ends the modal dialog that runs (the modal-dialog flag is PageState::ModalDialogRunning).
VOID EndModalDialog();
// The page tick of the advanced frame's information line and of the dashboard's readouts.
VOID OnInfoLineTick();
VOID OnDashboardTick(NodeDescriptor *Descriptor);
// The form pages' return: noted when the frame's page item is closed; TRUE when their
// return-to-list flags ask for the list page (form 10003).
VOID NoteFormPageReturn();
BOOLEAN FormPagesReturnToList();
// The search's results, count, text and the boot-menu popup's string list cleared.
VOID ClearSearchState();
// The frame pages' three session buffers freed and the frame's counter reset.
VOID FreeFramePageBuffers();

}  // namespace vexo::toolkit
