// The pages' state: the advanced frame with its form pages and the dialogs. ResetPagesState() returns it to
// the driver's load-time values (ResetDriverState calls it).
#pragma once

#include <uefi/Uefi.h>

#include <memory>
#include <vector>

#include <uefi/HiiPackage.h>

#include "engine/forms/SetupDataFormat.h"
#include "engine/text/MessageBoxTemplate.h"
#include "pages/builder/PageBuilder.h"
#include "pages/bootmenu/BootMenuPage.h"
#include "pages/capture/CaptureState.h"
#include "pages/dashboard/DashboardState.h"
#include "pages/datetime/DateTimeDialog.h"
#include "pages/favorites/FavoritesState.h"
#include "pages/language/DropPopups.h"
#include "pages/savechanges/SaveChangesState.h"
#include "pages/start/StartPages.h"
#include "pages/search/SearchState.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// The message box: its page, the modal answer, and the templates of the three wrappers, which
// keep the ids of their temporary strings between calls.
struct MessageBoxState {
  StaticPage Page;
  // What the page shows: its texts, the buttons' action and whether Ok stands alone.
  struct Fill {
    EFI_STRING_ID Title, Text, OkText, CancelText;
    UINT32 Action;
    BOOLEAN OneButton;
  } Shown{};
  // Trees replaced while one of their buttons' routines ran (that button's widget is still in
  // use): hidden, and released once no routine of the box runs.
  StaticPage Retired[4];
  UINT32 RoutineDepth = 0;
  UINT32 Answer = 1;  // 0 Ok/Yes, 1 Cancel/No
  MessageBoxTemplate WithText{};
  MessageBoxTemplate ById{};
  MessageBoxTemplate WithTexts{};
  EFI_STRING_ID WithTextsTitleId = 0;
};

// The popup list: its page, the package its items' strings are in, the shown items' ids, the
// choice, the temporary strings of its title and help, and the kept copy of an engine
// control's descriptor that the list shows (with the list node's own descriptor while the
// copy stands in for it).
struct PopupListState {
  StaticPage Page;
  toolkit::NodeDescriptor *Kept = nullptr;     // pool block, allocated once
  toolkit::NodeDescriptor *ListOwn = nullptr;  // the builder's, while Kept is bound
  EFI_HII_HANDLE Package = nullptr;
  UINT16 *ShownIds = nullptr;  // pool block
  UINT16 ShownCount = 0;
  UINT16 Chosen = 0;
  BOOLEAN ChosenFlag = FALSE;
  BOOLEAN Running = FALSE;
  EFI_STRING_ID TitleId = 0;
  EFI_STRING_ID HelpId = 0;
};

// The progress box: its page, the percentage its bar shows, the dot counter of the line at 100
// and above, and the line's temporary string.
struct ProgressState {
  StaticPage Page;
  UINT32 Percentage = 0;
  UINT8 Dots = 0;
  EFI_STRING_ID LineId = 0;
};

// The edit box: its page and the caller's buffer it edits (Length characters and a terminator).
struct EditBoxState {
  StaticPage Page;
  CHAR16 *Buffer = nullptr;
  UINTN Length = 0;
};

// The password dialog: its page, the question it is bound to, the boxes' bindings (copies of
// the question's descriptor; the builder's own descriptors of the boxes are freed at binding)
// and what was typed into each box (pool blocks of the question's width plus a terminator,
// wiped before they are freed).
struct PasswordDialogState {
  StaticPage Page;
  toolkit::NodeDescriptor Bound[3]{};
  SetupControl *Control = nullptr;
  CHAR16 *Typed[3] = {};
  UINTN TypedSize = 0;  // bytes of each typed block
  BOOLEAN Installed = FALSE;
};

// A favourite question: its question key and second key, and its form id.
struct QuestionRef {
  UINT16 QuestionKey;
  UINT16 SecondKey;
  UINT16 FormId;
};
static_assert(sizeof(QuestionRef) == 6);
inline constexpr UINTN kFavoritesBlockBytes = 600;

// The advanced frame: its nodes, its tabs and panel rows (made one by one), its form pages,
// what is shown and focused, the readout position and the favourites' seeding.
struct FrameState {
  StaticPage Page;
  StaticPage FaqPage;
  BOOLEAN Built = FALSE;
  std::vector<toolkit::LayoutNode *> Tabs;       // under the tab bar, in page order
  std::vector<toolkit::LayoutNode *> FormPages;  // under the page area, in build order
  std::vector<toolkit::LayoutNode *> PanelNodes;  // the panel body's sections' nodes
  UINT16 TopParentPageId = 0;  // the page id of the form-10001 page
  BOOLEAN HasTopParent = FALSE;
  toolkit::LayoutNode *CurrentFormPage = nullptr;
  toolkit::LayoutNode *PreviousFormPage = nullptr;
  UINT16 ShownFormId = 10004;
  UINT16 PreviousFormId = 0;
  BOOLEAN TabSelecting = FALSE;  // SelectTabByFormId is under way
  BOOLEAN ReturnToRememberedRow = FALSE;
  BOOLEAN FavoritesTabMode = FALSE;
  UINT8 FavoritesDepth = 0;
  UINT8 NavigationDirection = 0;  // 0 forward, 1 back
  toolkit::NodeDescriptor *FrameFocus = nullptr;
  toolkit::NodeDescriptor *DashboardReturnFocus = nullptr;
  UINT8 InfoReadoutPos = 0;
  // The help line's descriptor while it shows a question's help, and the one it was built with.
  toolkit::NodeDescriptor HelpDescriptor{};
  toolkit::NodeDescriptor *HelpOriginal = nullptr;
  // 0 undecided, 1 seeding, 2 "MyFav" exists.
  UINT8 FavoritesSeedState = 0;
  BOOLEAN AppendDefaultFavorites = FALSE;
  // The favourites list: at most 600 bytes of references until the favourites page grows it.
  std::vector<QuestionRef> Favorites;
  BOOLEAN FavoritesCreated = FALSE;
};

struct PagesState {
  FrameState Frame;
  MessageBoxState MessageBox;
  PopupListState PopupList;
  ProgressState Progress;
  EditBoxState EditBox;
  PasswordDialogState Password;
  SaveChangesState SaveChanges;
  DateTimeState DateTime;
  DropPopupState Language;
  DropPopupState Led;
  BootMenuState BootMenu;
  FavoritesState Favorites;
  StartPagesState StartPages;
  CaptureState Capture;
  SearchState Search;
  DashboardState Dashboard;
  // The boot order the boot page and the dashboard edited (a pool block of option numbers),
  // or null.
  UINT8 DashboardTuningMode = 0;  // the mode picked on the dashboard, applied on leaving or saving
  UINT16 *DashboardBootOrder = nullptr;
  UINTN DashboardBootOrderSize = 0;  // bytes
};
extern PagesState gPages;

// Frees the frame's nodes, its tabs, panel rows and form pages (their widgets go with the views).
VOID FreeAdvancedFrame();
// Only lets the frame's widgets go (their views leave the screen); the blocks stay.
VOID ForgetFrameWidgets();
VOID ResetPagesState();

}  // namespace vexo::pages
