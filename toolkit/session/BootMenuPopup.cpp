// The graphical boot menu: the boot-menu entries and "Enter Setup" as a popup list over the
// backdrop; the selection hook boots the chosen entry with the pointer paused.
#include <uefi/BoardPointer.h>

#include <vector>

#include "boot/options/BootMenu.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "boot/screen/BootScreen.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/TextMenu.h"
#include "pages/PageServices.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/repaint/GopScreen.h"
#include "toolkit/session/GraphicalSession.h"

namespace vexo::toolkit {
namespace {

constexpr EFI_STRING_ID kBootMenuTitleId = 78;
constexpr EFI_STRING_ID kBootMenuHelpId = 82;
constexpr EFI_STRING_ID kEnterSetupEntryId = 83;
constexpr EFI_STRING_ID kUnnamedEntryId = 1;
constexpr UINTN kPointerRestartMode = 3;

// Null without a pointer device; ShowBootMenuPopup then runs the selection hook with no pointer
// calls around it.
BOARD_POINTER_PROTOCOL *SessionPointer() {
  CPointerDevice *device = gToolkit.PointerDevice.get();
  return device != nullptr ? device->GetInterface() : nullptr;
}

}  // namespace

EFI_STATUS BuildBootMenuPopup() {
  const UINT16 count = gBootMenu.EntryCount;
  gBootMenu.SelectedEntry = 0;
  // With 65535 entries the row count wraps to 0 in 16 bits, so no list is shown and entry 0 stays
  // selected.
  if ((UINT16)(count + 1) == 0) return EFI_SUCCESS;
  const auto own = (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  std::vector<PopupItem> items(count + 1u);
  for (UINT16 i = 0; i < count; ++i) {
    // A disabled or nameless entry still gets a row, under the shared string id, so a row's index
    // stays equal to its entry number: with three entries, rows 0 to 2 are the entries and row 3
    // is Enter Setup.
    const CHAR16 *name = IsBootMenuEntryDisabled(i, 0, FALSE, FALSE) ? nullptr : GetBootMenuEntryName(i, 1, FALSE);
    items[i].StringId = name != nullptr ? NewStringAllLanguages(own, name) : kUnnamedEntryId;
  }
  items[count].StringId = kEnterSetupEntryId;
  ShowPage(&gToolkit.Session.BackdropNode, nullptr);
  UINT16 chosen = 0;
  const EFI_STATUS status =
      pages::ShowPopupList(own, kBootMenuTitleId, kBootMenuHelpId, items.data(), count + 1u, &chosen);
  if (EFI_ERROR(status)) {
    // A cancel (EFI_UNSUPPORTED) or a failure boots the first entry.
    gBootMenu.SelectedEntry = 0;
  } else if (chosen < items.size() && items[chosen].StringId == kEnterSetupEntryId) {
    // SelectedEntry stays 0 here, so only this request tells Enter Setup from a choice of the
    // first entry.
    gBootMenu.EnterSetupRequest = 1;
  } else {
    gBootMenu.SelectedEntry = chosen;
  }
  return status;
}

VOID ShowBootMenuPopup() {
  UINT64 width = 0, height = 0;
  // Taken before the hook runs, because a booted entry may come back with another mode set.
  const BOOLEAN haveMode = !EFI_ERROR(GetScreenResolution(&width, &height));
  CGopScreen *screen = GetGopScreen();
  SaveScreen(screen);
  BuildBootMenuList();
  // The status can be dropped: a cancel or an error has already been turned into entry 0 in
  // gBootMenu.
  BuildBootMenuPopup();
  BOARD_POINTER_PROTOCOL *pointer = SessionPointer();
  if (pointer != nullptr) {
    pointer->Pause(pointer);
    pointer->Stop(pointer);
  }
  RunHook(HookId::HOOK_BOOT_MENU_SELECTION, BootMenuSelection);
  if (pointer != nullptr) {
    pointer->SetAcceleration(pointer, kPointerRestartMode);
    pointer->Resume(pointer);
  }
  // The mode goes back before the picture, since the saved copy was taken at the earlier
  // resolution. When that could not be read, the mode is left as the hook left it.
  if (haveMode) SetGopModeNearestTo(width, height);
  RestoreScreen(screen);
}

}  // namespace vexo::toolkit
