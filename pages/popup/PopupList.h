// The popup list: choose one item of a list in a modal dialog. It stands in for the post
// manager's popup menu while a graphical session runs.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include <cstddef>

#include "engine/text/TextMenu.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// What ShowPopupList hands the dialog: the items copied with the shown ones first.
struct PopupListData {
  EFI_STRING_ID TitleId;
  UINT16 ItemCount;
  UINT32 Reserved0;
  PopupItem *Items;  // ItemCount copies, the shown ones first
  EFI_STRING_ID HelpId;
  UINT8 Reserved1[6];
  VOID *Format;      // the 64-byte post-manager record {package list, flags with bit 0}
  UINT16 HiddenCount;
  UINT8 Reserved2[6];
};
static_assert(sizeof(PopupListData) == 40);
static_assert(offsetof(PopupListData, Items) == 8);
static_assert(offsetof(PopupListData, HelpId) == 16);
static_assert(offsetof(PopupListData, Format) == 24);
static_assert(offsetof(PopupListData, HiddenCount) == 32);

// The dialog over the data; the chosen position among its items (0 when nothing was chosen).
UINT16 RunPopupList(EFI_HII_HANDLE Package, const PopupListData *Data);
// The page built again into its slot; the title and help ids put into its labels.
VOID SetPopupListTexts(EFI_STRING_ID TitleId, EFI_STRING_ID HelpId);
// The two buttons: nothing is chosen, the dialog ends and the current page is shown.
EFI_STATUS OnPopupListOk(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnPopupListCancel(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
// The running list's entries as an option-list record (the texts of the shown items), or null.
VOID *PopupListEntries();
VOID ReleasePopupListPage();

}  // namespace vexo::pages
