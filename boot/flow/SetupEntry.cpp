// Setup entry: the graphical session, or a text-console stand-in when it cannot start there.
#include <vector>

#include "boot/flow/BootFlow.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/SetupEntryPath.h"
#include "boot/options/BootMenu.h"
#include "boot/options/BootOptionLists.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormsState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextMenu.h"

namespace vexo {
namespace {

constexpr const CHAR16 *kTextSetupTitle = u"Setup";
constexpr const CHAR16 *kTextSetupMessage =
    u"The graphical setup cannot start on this console.\r\nPress Enter to continue booting.";
constexpr EFI_STRING_ID kBootMenuTitleId = 78;
constexpr EFI_STRING_ID kBootMenuHelpId = 82;
constexpr EFI_STRING_ID kEnterSetupEntryId = 83;
constexpr EFI_STRING_ID kUnnamedEntryId = 1;

// The boot menu's entries as popup items, the "Enter Setup" entry last; the chosen one goes
// to the boot-menu state as the graphical menu leaves it.
EFI_STATUS RunTextBootMenu() {
  BuildBootMenuList();
  const UINT16 count = gBootMenu.EntryCount;
  gBootMenu.SelectedEntry = 0;
  if (count == 0xFFFF) return EFI_SUCCESS;
  const auto own = (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  std::vector<PopupItem> items(count + 1u);
  for (UINT16 i = 0; i < count; ++i) {
    const CHAR16 *name = IsBootMenuEntryDisabled(i, 0, FALSE, FALSE) ? nullptr : GetBootMenuEntryName(i, 1, FALSE);
    items[i].StringId = name != nullptr ? NewStringAllLanguages(own, name) : kUnnamedEntryId;
    // An entry without a name has nothing to show.
    if (name == nullptr) items[i].State = static_cast<UINT8>(PopupItemState::Hidden);
  }
  items[count].StringId = kEnterSetupEntryId;
  UINT16 chosen = 0;
  const EFI_STATUS status =
      ShowTextPopupMenu(own, kBootMenuTitleId, kBootMenuHelpId, items.data(), count + 1u, &chosen);
  if (EFI_ERROR(status)) {
    gBootMenu.SelectedEntry = 0;
  } else if (chosen >= count) {
    gBootMenu.EnterSetupRequest = 1;
  } else {
    gBootMenu.SelectedEntry = chosen;
  }
  return status;
}

// The boot menu asked for at POST: chosen and booted here (an escape boots the first entry,
// as the graphical menu's cancel does); "Enter Setup" goes on to setup.
EFI_STATUS RunTextBootMenuSelection() {
  ClearScreenAndConsole();
  gBootMenu.EnterSetupRequest = 0;
  RunTextBootMenu();
  ClearScreenAndConsole();
  RunHook(HookId::HOOK_BOOT_MENU_SELECTION, BootMenuSelection);
  const bool setupWanted = gBootMenu.EnterSetupRequest != 0;
  gBootMenu.EnterSetupRequest = 1;
  return setupWanted ? EFI_NOT_STARTED : EFI_SUCCESS;
}

}  // namespace

EFI_STATUS EnterSetupOrTextFallback() {
  // Neither setup nor the boot menu shows anything before the administrator password passed.
  PrepareGraphicalConsole();
  // The user password typed at that prompt grants the limited level, at which the boot menu
  // stays shut (as F8 finds it when the level was decided at boot): the boot goes on.
  if (CurrentPostState() == PostState::BootMenu && gForms.Access == AccessLevel::Limited) return EFI_SUCCESS;
  const EFI_STATUS setup = EnterGraphicalSetup();
  if (setup != EFI_NOT_FOUND && setup != EFI_UNSUPPORTED) return setup;
  if (gPostConsole.ConsoleControl != nullptr) {
    gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenText);
  }
  if (CurrentPostState() == PostState::BootMenu && RunTextBootMenuSelection() == EFI_SUCCESS) return EFI_SUCCESS;
  // The session's hooks run as for the graphical setup, though the stand-in shows no forms.
  PrepareSetupEngineForSession();
  ClearScreenAndConsole();
  UINT8 answer = 0;
  const EFI_STATUS shown = ShowTextMessage(kTextSetupTitle, kTextSetupMessage, 1, &answer);
  ClearScreenAndConsole();
  EndSetupEngineSession();
  // Setup did not run: the boot flow must see it failed, or with every option failed it comes
  // straight back to this box.
  return EFI_ERROR(shown) ? shown : setup;
}

}  // namespace vexo
