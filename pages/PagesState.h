// The pages' state: the advanced frame's stand-in (its root, one page node per form of the
// main form set over its row list) and the form ids it shows. ResetPagesState() returns it to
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
#include "pages/datetime/DateTimeDialog.h"
#include "pages/language/DropPopups.h"
#include "pages/savechanges/SaveChangesState.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// One form page: the page node over the list of its question rows.
struct FormPageNodes {
  toolkit::LayoutNode Page{};
  toolkit::LayoutNode List{};
  toolkit::NodeDescriptor PageDescriptor{};
  toolkit::NodeDescriptor ListDescriptor{};
  UINT16 PageIndex = 0;
  UINT16 FormId = 0;
  UINT16 PageId = 0;
  UINT16 ParentPageId = 0;
};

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

struct PagesState {
  toolkit::LayoutNode FrameRoot{};
  toolkit::NodeDescriptor FrameDescriptor{};
  BOOLEAN FrameBuilt = FALSE;
  // In tab order, the first tab's form first; the nodes keep their addresses.
  std::vector<std::unique_ptr<FormPageNodes>> FormPages;
  UINT16 CurrentFormId = 0;
  UINT16 PreviousFormId = 0;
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
  // The boot order the boot page and the dashboard edited (a pool block of option numbers),
  // or null.
  UINT8 DashboardTuningMode = 0;  // the mode picked on the dashboard, applied on leaving or saving
  UINT16 *DashboardBootOrder = nullptr;
  UINTN DashboardBootOrderSize = 0;  // bytes
};
extern PagesState gPages;

// Frees the frame's rows and property lists (their widgets go with the views).
VOID FreeAdvancedFrame();
// Only lets the frame's widgets go (their views leave the screen); the blocks stay.
VOID ForgetFrameWidgets();
VOID ResetPagesState();

}  // namespace vexo::pages
