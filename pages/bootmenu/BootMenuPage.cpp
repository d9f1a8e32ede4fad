/*
 * Shows the boot menu and boots what is picked from it. Showing it rebuilds the page from its
 * table; the list's callback then either fills the list or turns a chosen position back into a
 * boot-menu entry. Both halves share the names and hidden marks in gPages.BootMenu, which describe
 * the latest fill, so a choice has meaning only after one.
 */
#include "pages/bootmenu/BootMenuPage.h"

#include <cstring>

#include "boot/options/BootOptionLists.h"
#include "boot/options/LaunchLoadOption.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/bootmenu/BootMenuLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/LaunchScene.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;

constexpr UINT8 kOneButtonBox = 1;

BootMenuState &State() { return gPages.BootMenu; }

VOID ForgetEntries() {
  BootMenuState &menu = State();
  FreeListTexts(&menu.Names);
  FreeAndClear(&menu.Hidden);
  menu.EntryCount = 0;
}

// The hidden marks and the names of the shown entries, in order.
VOID FillEntries(NodeDescriptor *Descriptor) {
  BootMenuState &menu = State();
  ForgetEntries();
  const UINT16 count = CountBootMenuEntries();
  if (count > 0) {
    menu.Hidden = static_cast<UINT8 *>(AllocateZeroPool(count));
    // The entry count is still 0 here, so a later choice finds no entry and boots nothing.
    if (menu.Hidden == nullptr) return;
  }
  menu.EntryCount = count;
  for (UINT16 i = 0; i < count; ++i) {
    const CHAR16 *name = IsBootMenuEntryDisabled(i, 0, FALSE, FALSE) ? nullptr : GetBootMenuEntryName(i, 0, FALSE);
    // An entry that is disabled, nameless or could not be added is marked, which keeps list
    // positions and marks in step.
    if (name == nullptr || EFI_ERROR(AppendListText(&menu.Names, name))) menu.Hidden[i] = 1;
  }
  SetListData(Descriptor, menu.Names);
}

VOID Boot(UINT16 Entry) {
  // The scene taken here is handed back to AfterLaunch, also when the boot fails, before the
  // current page is shown again.
  const toolkit::LaunchScene scene = toolkit::BeforeLaunch();
  const EFI_STATUS status = LaunchBootMenuEntry(Entry, 0);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Boot-menu entry %d did not boot: %r\n", (UINTN)Entry, status);
  toolkit::AfterLaunch(scene);
  toolkit::ShowPage(gToolkit.Pages.CurrentPage, gToolkit.Pages.CurrentFocus);
}

}  // namespace

// With marks {0, 1, 0}, position 1 gives entry 2: entry 0 is position 0 and entry 1 is stepped
// over.
UINT16 BootMenuEntryOfPosition(const UINT8 *Hidden, UINT16 Count, UINT32 Position) {
  UINT32 shown = 0;
  for (UINT16 i = 0; i < Count; ++i) {
    if (Hidden != nullptr && Hidden[i] != 0) continue;
    if (shown++ == Position) return i;
  }
  return Count;
}

VOID BuildBootMenuPage() {
  const EFI_STATUS status = RebuildStaticPage(BootMenuPageTable(), &State().Page, nullptr);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Boot menu not built: %r\n", status);
}

VOID ReleaseBootMenuPage() {
  ReleaseStaticPage(&State().Page);
  ForgetEntries();
}

toolkit::LayoutNode *BootMenuRoot() { return State().Page.Root(); }

EFI_STATUS ShowBootMenu() {
  if (CountBootMenuEntries() == 0) {
    UINT8 answer = 0;
    MessageBoxWithTexts(const_cast<CHAR16 *>(u"Boot Menu"),
                        const_cast<CHAR16 *>(u"The system cannot find any bootable devices."), kOneButtonBox, &answer);
    return EFI_SUCCESS;
  }
  // Released first, so a failed build leaves no root and nothing is shown.
  ReleaseBootMenuPage();
  BuildBootMenuPage();
  if (LayoutNode *root = BootMenuRoot()) toolkit::ShowPage(root, nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS BootMenuListCallback(NodeDescriptor *Descriptor, VOID *Position) {
  if (Position == nullptr) return EFI_SUCCESS;
  INT32 position = 0;
  std::memcpy(&position, Position, sizeof(position));
  if (position == -1) {
    FillEntries(Descriptor);
    return EFI_SUCCESS;
  }
  const BootMenuState &menu = State();
  // A negative position other than -1 becomes a huge unsigned one, matches no entry and yields the
  // count, which the next test rejects.
  const UINT16 entry = BootMenuEntryOfPosition(menu.Hidden, menu.EntryCount, (UINT32)position);
  if (entry < menu.EntryCount) Boot(entry);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
