// The start page and the two pages it opens: the boot page, which reorders "BootOrder" by
// dragging its rows, and the BBS menu, which boots one device now. All three are resident:
// built when the graphical session starts, into the session's page slots; the boot page and
// the BBS menu are built again when the start page opens them, so they show what is stored.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include <vector>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// The start page's button order: StartPageButtonCount table indexes of the button rows in
// display order (a pool block, from the build to the next save), "FPLayoutOrder" in the store.
// The boot page keeps the order its rows were made from and the rows' option numbers in their
// shown order (pool blocks the stack's data points at); the BBS menu keeps the temporary string
// ids of its entries' names for the next build.
struct StartPagesState {
  StaticPage Start;
  StaticPage Boot;
  StaticPage BbsMenu;
  UINT16 *StartPageOrder = nullptr;
  UINT16 StartPageButtonCount = 0;
  UINT16 *BootRowsFullOrder = nullptr;
  UINT16 *BootRowsShownOrder = nullptr;
  std::vector<EFI_STRING_ID> BbsEntryNames;
};

inline constexpr EFI_GUID kStartPageOrderGuid = {0x4db88a62, 0x6721, 0x47a0, {0x90, 0x82, 0x28, 0x0b, 0x00, 0x32, 0x35, 0x94}};
inline constexpr const CHAR16 *kStartPageOrderName = u"FPLayoutOrder";

// The order the stored bytes give when they hold exactly Count distinct entries of Allowed
// (the button rows' table indexes); otherwise FALSE and Out untouched.
BOOLEAN ValidStartPageOrder(const UINT16 *Stored, UINTN StoredBytes, const UINT16 *Allowed, UINT16 Count,
                            UINT16 *Out);

// Boot page: the stack's rows made again from "BootOrder" (EFI_NOT_FOUND without it: no rows).
EFI_STATUS FillBootOrderRows();

// The buttons' routines.
EFI_STATUS EnterSetupFromStartPage(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS LeaveStartPage(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS LaunchShellFromStartPage(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OpenBootPage(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OpenBbsMenuPage(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnBootPageSave(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnBbsMenuBack(toolkit::NodeDescriptor *Descriptor, VOID *Detail);

// The pages' trees let go (the added rows and the orders with them), their slots emptied.
VOID ReleaseBootPage();
VOID ReleaseBbsMenuPage();
VOID ReleaseStartPages();

}  // namespace vexo::pages
