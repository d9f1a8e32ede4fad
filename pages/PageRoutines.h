// What the dialog actions and the hot keys call of later pages: the start page's order, the
// dashboard's edits and reload, the password dialog's binding, the
// save confirmation and the function keys' pages. Each page's issue defines its own; until
// then PendingPageRoutines.cpp holds bodies that do nothing.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// Start page: the button order kept in its variable.
VOID SaveStartPageOrder();
// Dashboard: its edited boot order copied into the cache, its views refilled after the
// defaults were loaded, and its root (null when none). Its tuning mode (gPages.DashboardTuningMode)
// goes through the board's SetTuningMode.
VOID ApplyBootPriority();
VOID ReloadDashboardAfterDefaults();
toolkit::LayoutNode *DashboardRoot();
// Password dialog: its typed password cleared, and the password of its question cleared.
VOID ClearPasswordDialogText();
VOID ClearBoundPassword();
// Save confirmation (pages/savechanges): its tree built, released, and its root (null when
// none stands).
VOID BuildSaveChangesPage();
VOID ReleaseSaveChangesPage();
toolkit::LayoutNode *SaveChangesRoot();
// The frame's "Last Modified": the popup of the latest saved changes built again and shown.
VOID BuildLastModifiedPage();
VOID ShowLastModifiedPopup();
// Favourites: "MyFav" written from the favourites list when that list exists.
VOID SaveFavoritesList();

// The tool bars' popups: the language and the lighting popup rebuilt and shown (their root,
// null when none stands; the opener places it), and the date and time dialog of the clocks.
toolkit::LayoutNode *ShowLanguagePopup();
toolkit::LayoutNode *ShowLedPopup();
VOID OpenDateTimeDialog();

// The function keys of later pages (UINTN (UINTN, UINTN, UINTN), result ignored).
UINTN ShowFavoritesPage(UINTN, UINTN, UINTN);
UINTN OnLumexHotKey(UINTN, UINTN, UINTN);
UINTN ToggleDashboard(UINTN, UINTN, UINTN);
UINTN OnBootMenuHotKey(UINTN, UINTN, UINTN);
UINTN OpenSearchPage(UINTN, UINTN, UINTN);
UINTN StartScreenCapture(UINTN, UINTN, UINTN);
UINTN OnFanHotKey(UINTN, UINTN, UINTN);

}  // namespace vexo::pages
