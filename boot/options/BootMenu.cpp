#include "boot/options/BootMenu.h"

#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "boot/options/LaunchLoadOption.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
BootMenuState gBootMenu;

VOID ResetBootMenuState() { gBootMenu = {}; }

namespace {

// The menu is centred on the text grid, so the grid is the console's own mode (as far as the
// planes reach); 100 x 31 only when the console has no mode set yet.
VOID UseConsoleTextGeometry() {
  UINTN columns = 0, rows = 0;
  if (gST != nullptr && !EFI_ERROR(QueryCurrentTextMode(gST->ConOut, &columns, &rows))) {
    SetTextGeometry(columns, rows);
  } else {
    SetTextGeometry(kMaxTextColumns, kMaxTextRows);
  }
}

}  // namespace

EFI_STATUS BuildBootMenuList() {
  PrepareGraphicalConsole();
  UINT16 count = CountBootMenuEntries();
  auto *name = const_cast<CHAR16 *>(u"BootNowCount");
  auto *guid = const_cast<EFI_GUID *>(&kBootNowCountGuid);
  gRT->SetVariable(name, guid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(count), &count);
  const EFI_STATUS status = ReloadWorkingCopy();
  if (EFI_ERROR(status)) return status;
  UseConsoleTextGeometry();
  UINT16 stored = 0;
  UINTN size = sizeof(stored);
  const EFI_STATUS read = gRT->GetVariable(name, guid, nullptr, &size, &stored);
  gBootMenu.EntryCount = !EFI_ERROR(read) && size == sizeof(stored) ? stored : kBootMenuFallbackCount;
  return status;
}

VOID BootMenuSelection() {
  if (gBootMenu.EnterSetupRequest) return;
  const UINT16 selected = gBootMenu.SelectedEntry;
  LaunchBootMenuEntry(selected, 0);
  for (UINT16 entry = 0; entry < gBootMenu.EntryCount; ++entry) {
    if (entry == selected || IsBootMenuEntryDisabled(entry, 0, FALSE, FALSE)) continue;
    LaunchBootMenuEntry(entry, 0);
  }
}

}  // namespace vexo
