// What the graphical session asks of the pages: the resident page builders, the advanced
// frame with its form pages, the dashboard and favourites, the board information, and the
// dialogs that stand in for post-manager routines while a session runs.
#pragma once

#include <uefi/Hii.h>
#include <uefi/Uefi.h>

#include "pages/forms/FormPages.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo {
struct PopupItem;
struct ExitKeyRecord;
}  // namespace vexo

namespace vexo::pages {

using toolkit::LayoutNode;

// Resident pages: each leaves its tree's root in its slot (gToolkit.Session.ResidentPages).
VOID BuildStartPage();
VOID BuildMessageBoxPage();
VOID BuildBootPage();
VOID BuildPasswordPage();
VOID BuildBbsMenuPage();
VOID BuildPopupListPage();
VOID BuildProgressPage();
// Lets the dialog pages that were built go (their widgets and blocks), at the session's end.
VOID ReleaseResidentPages();

// The advanced frame: its root (null before it is built) and the tab of a form id focused (its
// page shown); its form pages are pages/forms/FormPages.h's.
VOID BuildAdvancedFrame();
LayoutNode *AdvancedFrameRoot();
VOID SelectTabByFormId(UINT16 FormId);
// The form id the frame shows (the first tab's at first) and the one shown before it.
UINT16 CurrentFormId();
VOID SetPreviousFormId(UINT16 FormId);

VOID InitBoardInfo();
VOID FillDashboardInfo();
VOID ShowDashboard(UINTN Reserved);
VOID SeedDefaultFavorites();
VOID LoadFavorites();

// The post manager's popup menu, message box and progress box while a session runs.
EFI_STATUS EFIAPI ShowPopupList(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                PopupItem *Items, UINT16 ItemCount, UINT16 *Selected);
EFI_STATUS EFIAPI MessageBoxWithTexts(CHAR16 *Title, CHAR16 *Text, UINT8 BoxType, UINT8 *Result);
EFI_STATUS EFIAPI GraphicalProgressBox(UINTN Operation, CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer,
                                       UINTN Percentage, VOID **Box, ExitKeyRecord *Key);

}  // namespace vexo::pages
