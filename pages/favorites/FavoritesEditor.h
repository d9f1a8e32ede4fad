// The favourites: the list of favourite questions (FrameState::Favorites, saved as "MyFav" at
// Save & Exit), the editor page ("My Favorite & Shortcut": the top-level menus, the setup tree
// map of the chosen menu, the favourites list) and the "My Favorite" tab's rows.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"
#include "pages/PagesState.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

using toolkit::LayoutNode;
using toolkit::NodeDescriptor;

// The list.
// The control of the reference on its form's page, or null when it does not resolve or its
// condition tests question 0xFFFF (such a reference is kept but never shown).
SetupControl *ResolveFavorite(const QuestionRef &Ref);
// The reference of a control (its keys and its page's form id).
QuestionRef FavoriteRefOf(const SetupControl *Control);
// Appends the question row's control to the list, with a row under the favourites list when
// the editor stands; FALSE when it was a favourite already (nothing changes then).
BOOLEAN AddFavorite(NodeDescriptor *QuestionRow);
// Takes the reference of the descriptor's control out of the list; FALSE when none.
BOOLEAN RemoveFavorite(NodeDescriptor *Descriptor);
VOID RemoveFocusedFavorite();
// "CheckFavDelAll" := Value; a failed write is logged.
VOID WriteDeleteAllMark(UINT8 Value);

// The editor page.
VOID BuildFavoritesPage();
VOID ReleaseFavoritesPage();
// A page tree for each page index in [First, End) that is a top-level menu.
VOID AddFavoriteRows(UINT16 First, UINT16 End);
// The question rows of the page under Parent; submenus unfold into their pages' questions.
VOID AddQuestionRows(LayoutNode *Parent, const SetupPage *Page);
VOID FillFavoritesList();
VOID RebuildFavoritesList();
VOID SelectFavoritesBranch(UINT16 FormId);
// The page tree shown in the tree area, or null.
LayoutNode *FindVisibleTreeRow();
// Opens the editor with the Main menu's tree.
VOID OpenFavoritesEditor();
// Whether the page is one of the menu list's: a top-level page of the main form set.
BOOLEAN IsFavoritesMenuPage(const SetupPage *Page);

// The rows' and buttons' routines.
EFI_STATUS OnQuestionRowEvent(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFavoriteRowEvent(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFavoritesMenuRow(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS DeleteAllFavorites(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS RecoverDefaultFavorites(NodeDescriptor *Descriptor, VOID *Detail);
// The tree map bar: page up, page down, expand or collapse every node of the visible tree.
EFI_STATUS TreePageUp(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS TreePageDown(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS ExpandAllTreeRows(NodeDescriptor *Descriptor, VOID *Detail);
// The toggle's images as the last expand-all left them (the flag lasts the whole boot).
VOID ShowTreeToggleState();

// The "My Favorite" tab: a question row per favourite that resolves, as the form pages build
// them, under the row list.
VOID BuildFavoritesFormPage(LayoutNode *Rows);
// The tab's rows made again at once when its page is the frame's current one (the editor
// covers it and goes back to it).
VOID RefreshShownFavoritesTab();

}  // namespace vexo::pages
