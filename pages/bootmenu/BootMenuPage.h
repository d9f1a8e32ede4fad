// The graphical boot menu over the setup screens: the boot-menu entries that are not disabled,
// in order; choosing one boots it at once and the setup page comes back when the boot returns.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "pages/savechanges/ListTexts.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// The menu's page, the names its list shows and a mark per boot-menu entry that was left out
// (a pool block of EntryCount bytes).
struct BootMenuState {
  StaticPage Page;
  ListTexts Names;
  UINT8 *Hidden = nullptr;
  UINT16 EntryCount = 0;
};

EFI_STATUS ShowBootMenu();
VOID BuildBootMenuPage();
VOID ReleaseBootMenuPage();
toolkit::LayoutNode *BootMenuRoot();
// Position all ones: the shown entries' names; any other: the shown entry chosen, booted.
EFI_STATUS BootMenuListCallback(toolkit::NodeDescriptor *Descriptor, VOID *Position);
// The entry index of the position among the shown entries (hidden ones stepped over), or
// Count when there is none.
UINT16 BootMenuEntryOfPosition(const UINT8 *Hidden, UINT16 Count, UINT32 Position);

}  // namespace vexo::pages
