// The update utility's pages: built from their tables with the board's switches, their
// labels' run-time strings, and the progress bar of a write.
#include <array>
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "update/FlashUtility.h"
#include "update/UpdateState.h"
#include "update/browser/PageListRoutines.h"
#include "update/image/UpdateImages.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/utility/FlashPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {

using toolkit::LayoutNode;
using toolkit::LayoutRecord;

// Builds and shows the update utility's two pages, and keeps the flash page's changing texts and
// progress bar current during a write. State lives in gUpdate.Utility, and the board's switches in
// it must be read before BuildFlashPage, which drops the rows they turn off. A text changes in two
// steps: the package string is rewritten, then RefreshFlashLabel makes the label take it again.
// During a write, BeginFlashProgress prepares the screen, then OnFlashProgress updates the bar,
// each ending in RunOneModalPass.
EFI_HII_HANDLE OwnPackage() { return (EFI_HII_HANDLE)gStartup.OwnHiiHandle; }

// The own string of the id, or an empty text (freed by the caller).
CHAR16 *OwnString(EFI_STRING_ID Id) { return GetHiiString(OwnPackage(), Id, nullptr); }

// Gives null for a missing node as well as for one without a widget, so callers can pass a
// FlashNode result straight in.
toolkit::CSetupItem *ItemOf(LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->AsSetupItem() : nullptr;
}

// The bar shows the page's percentage at a refresh (a progress-bar node's target).
VOID BindProgressBar(LayoutNode *Root) {
  LayoutNode *bar = toolkit::FindNodeById(Root, StyleOf(kProgressBarKey));
  toolkit::StaticItemRoutines *data = bar != nullptr ? toolkit::StaticRoutinesOf(bar->Descriptor) : nullptr;
  if (data == nullptr) return;
  // The descriptor keeps the address of the global percentage, not its value, so later changes to
  // ProgressPercent need no new binding. A rebuilt page does need one, which is why BuildFlashPage
  // calls this after each rebuild.
  data->Target = (UINT64)(UINTN)&gUpdate.Utility.ProgressPercent;
  data->TargetSize = sizeof(gUpdate.Utility.ProgressPercent);
}

}  // namespace

UINT8 ReadBoardItemControlByte(UINTN Index) {
  UINT8 bytes[29] = {};
  UINTN size = sizeof(bytes);
  EFI_GUID guid = {0x0024fd50, 0x3bc1, 0x436c, {0xbd, 0xdd, 0x2c, 0x92, 0x51, 0x5c, 0x12, 0x85}};
  const EFI_STATUS status = gRT->GetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), &guid, nullptr, &size, bytes);
  // GetVariable sets size to the bytes actually stored, so an index past a shorter variable gives
  // 0. A variable longer than 29 bytes fails the read and gives 0 too.
  if (EFI_ERROR(status) || Index >= size) return 0;
  return bytes[Index];
}

VOID ReleaseFlashUtilityPages() {
  FlashUtilityState &utility = gUpdate.Utility;
  // The internet update's network page (and its entries, wiped) goes with the utility's.
  ReleaseNetworkPage();
  pages::ReleaseStaticPage(&utility.MethodPage);
  pages::ReleaseStaticPage(&utility.FlashPage);
  FreeAndClear(&utility.Folder);
  FreeListingLines(&utility.FileLines);
  // The saved page and focus belong to the screens the utility was opened from, so they are only
  // forgotten here, not released.
  utility.SavedPage = nullptr;
  utility.SavedFocus = nullptr;
  utility.Method = UpdateMethod::None;
  SetFlashProgressHooks(nullptr);
}

LayoutNode *FlashPageRoot() { return gUpdate.Utility.FlashPage.Root(); }

// Finds nothing for a row that BuildFlashPage cut, so callers check for null before touching the
// node.
LayoutNode *FlashNode(UINT32 Key) { return toolkit::FindNodeById(FlashPageRoot(), StyleOf(Key)); }

EFI_STATUS BuildFlashPage() {
  FlashUtilityState &utility = gUpdate.Utility;
  // The rows and their end record, cut by the board's switches.
  std::array<LayoutRecord, kFlashPageRows + 1> rows{};
  std::memcpy(rows.data(), FlashPageLayoutTable(), sizeof(LayoutRecord) * kFlashPageRows);
  // The count starts at 38, the 37 rows plus the zeroed end record, and each removal lowers it.
  // With the internet rows and both lists cut, one record per id, it ends at 38 - 3 - 2 = 33, and
  // the table is given 32 rows, without the end record.
  UINT32 count = (UINT32)rows.size();
  if (utility.InternetEnabled == 0) {
    const UINT32 ids[] = {kInternetAreaKey, kInternetButtonKey, kInternetSeparatorKey};
    toolkit::RemoveLayoutRecordsById(rows.data(), &count, ids, 3);
  }
  if (utility.SecondImageHidden != 0) {
    const UINT32 ids[] = {kSecondImageKey};
    toolkit::RemoveLayoutRecordsById(rows.data(), &count, ids, 1);
  }
  // Without volumes the two lists get no node.
  if (!utility.VolumesPresent) {
    const UINT32 ids[] = {kDriveListKey, kFileListKey};
    toolkit::RemoveLayoutRecordsById(rows.data(), &count, ids, 2);
  }
  const EFI_STATUS status =
      pages::RebuildStaticPage(FlashPageTable(std::span<const LayoutRecord>(rows.data(), count - 1)), &utility.FlashPage,
                               nullptr);
  if (EFI_ERROR(status)) return status;
  LayoutNode *root = FlashPageRoot();
  BindPageList<OnFlashDriveChosen>(root, StyleOf(kDriveListKey));
  BindPageList<OnFlashFileChosen>(root, StyleOf(kFileListKey));
  BindProgressBar(root);
  // Only the value 1 sets the button's text, while only 0 removes its rows. Any other value keeps
  // the button with the string it already has.
  if (utility.InternetEnabled == 1) {
    CHAR16 *offline = OwnString(599);
    // The text goes through "%s" rather than serving as the format itself, so a percent sign in it
    // is not read as a conversion.
    SetHiiStringPrintf(OwnPackage(), kInternetButtonString, u"%s", (const CHAR16 *)(offline != nullptr ? offline : u""));
    FreeAndClear(&offline);
    RefreshFlashLabel(kInternetButtonKey);
  }
  return EFI_SUCCESS;
}

EFI_STATUS BuildUpdateMethodPage() {
  return pages::RebuildStaticPage(UpdateMethodPageTable(), &gUpdate.Utility.MethodPage, nullptr);
}

VOID ShowFlashPage(UINT32 FocusKey) {
  LayoutNode *root = FlashPageRoot();
  if (root == nullptr) return;
  // Key 0 asks for no particular focus, and a key whose row was cut ends the same way, with a null
  // focus passed to ShowPage.
  LayoutNode *focus = FocusKey != 0 ? FlashNode(FocusKey) : nullptr;
  toolkit::ShowPage(root, focus != nullptr ? focus->Descriptor : nullptr);
}

VOID RefreshFlashLabel(UINT32 Key) { RefreshPageLabel(FlashNode(Key)); }

VOID ShowCurrentFirmwareInfo() {
  FlashInterface *flash = nullptr;
  if (EFI_ERROR(LocateFlashInterface(&flash))) return;
  FlashImageIdentity identity{};
  if (EFI_ERROR(ReadFlashImageIdentity(flash, &identity))) return;
  // The prefixes have their own ids, apart from the strings written below. Repeated calls
  // therefore start from the bare prefix and do not pile values onto the last result.
  CHAR16 *model = OwnString(576), *version = OwnString(578), *date = OwnString(580);
  SetHiiStringPrintf(OwnPackage(), kCurrentModelString, u"%s %a", (const CHAR16 *)model,
                     (const CHAR8 *)identity.ModelName);
  // The running firmware's own flash driver tells its version and date, so after an update the
  // page shows the new ones.
  SetHiiStringPrintf(OwnPackage(), kCurrentVersionString, u"%s %a%a", (const CHAR16 *)version,
                     (const CHAR8 *)identity.VersionPart1, (const CHAR8 *)identity.VersionPart2);
  SetHiiStringPrintf(OwnPackage(), kCurrentDateString, u"%s%a", (const CHAR16 *)date, (const CHAR8 *)identity.ReleaseDate);
  FreeAndClear(&model);
  FreeAndClear(&version);
  FreeAndClear(&date);
  RefreshFlashLabel(kCurrentModelKey);
  RefreshFlashLabel(kCurrentVersionKey);
  RefreshFlashLabel(kCurrentDateKey);
}

// Takes the identity from the interface passed in, unlike ShowCurrentFirmwareInfo, which locates
// the running one. If the identity cannot be read, the three labels keep their earlier texts.
VOID ShowNewFirmwareInfo(const FlashInterface *Interface) {
  FlashImageIdentity identity{};
  if (EFI_ERROR(ReadFlashImageIdentity(Interface, &identity))) return;
  // Strings 583, 585 and 586 are both the labels and their values, so the prefixes come from
  // the running firmware's labels of the same texts.
  CHAR16 *model = OwnString(576), *version = OwnString(578), *date = OwnString(580);
  SetHiiStringPrintf(OwnPackage(), kNewModelString, u"%s%a", (const CHAR16 *)model, (const CHAR8 *)identity.ModelName);
  SetHiiStringPrintf(OwnPackage(), kNewVersionString, u"%s%a%a", (const CHAR16 *)version,
                     (const CHAR8 *)identity.VersionPart1, (const CHAR8 *)identity.VersionPart2);
  SetHiiStringPrintf(OwnPackage(), kNewDateString, u"%s%a", (const CHAR16 *)date, (const CHAR8 *)identity.ReleaseDate);
  FreeAndClear(&model);
  FreeAndClear(&version);
  FreeAndClear(&date);
  RefreshFlashLabel(kNewModelKey);
  RefreshFlashLabel(kNewVersionKey);
  RefreshFlashLabel(kNewDateKey);
}

// A null prefix or folder counts as empty text. StartFlashUtility calls this before
// BuildFlashPage, so the string is already in place when the page is built.
VOID SetFlashPathLine() {
  CHAR16 *prefix = OwnString(571);
  SetHiiStringPrintf(OwnPackage(), kPathLineString, u"%s%s", (const CHAR16 *)(prefix != nullptr ? prefix : u""),
                     (const CHAR16 *)(gUpdate.Utility.Folder != nullptr ? gUpdate.Utility.Folder : u""));
  FreeAndClear(&prefix);
  RefreshFlashLabel(kPathLineKey);
}

VOID SetFlashProgressVisible(UINTN Visible) {
  LayoutNode *bar = FlashNode(kProgressBarKey);
  if (bar == nullptr || bar->Widget == nullptr) return;
  // Only kHideProgress (2) hides the bar; 0 shows it just as 1 does, so this argument must not be
  // treated as a boolean.
  if (toolkit::CView *view = bar->Widget->GetView()) view->SetVisible(Visible != kHideProgress);
}

VOID RunOneModalPass() {
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  if (manager == nullptr) return;
  // The earlier flag is put back at the end, so a caller that was itself in one-pass mode stays in
  // it. ModalQuitFlag is cleared after the pass so that a quit request left by it does not carry
  // over to a later modal loop.
  const UINT8 onePass = toolkit::gToolkit.OnePassFlag;
  toolkit::gToolkit.OnePassFlag = 1;
  toolkit::RunModalLoop(manager);
  manager->ModalQuitFlag = FALSE;
  toolkit::gToolkit.OnePassFlag = onePass;
}

// First of the two hooks StartFlashUtility installs. The percentage is zeroed before the bar
// appears, so a second write does not start with the figure of the previous one.
VOID BeginFlashProgress() {
  CHAR16 *processing = OwnString(564);
  SetHiiStringPrintf(OwnPackage(), kStatusLineString, u"%s", (const CHAR16 *)(processing != nullptr ? processing : u""));
  FreeAndClear(&processing);
  RefreshFlashLabel(kStatusLineKey);
  if (LayoutNode *help = FlashNode(kHelpPanelKey); help != nullptr && help->Widget != nullptr) {
    toolkit::DetachNodeWidgets(help);
  }
  gUpdate.Utility.ProgressPercent = 0;
  SetFlashProgressVisible(1);
  RunOneModalPass();
}

VOID EFIAPI OnFlashProgress() {
  UINT32 value = 0, maximum = 0;
  if (!ReadFlashProgress(&value, &maximum)) return;
  // The product is taken in 64 bits because value * 100 can pass 32 bits: 0x3000000 * 100 is over
  // 5 billion. With a maximum of 0x4000000 that value gives 75. Fractions are dropped, and a
  // maximum of 0 counts as finished, 100.
  gUpdate.Utility.ProgressPercent = maximum != 0 ? (UINT32)((UINT64)value * 100 / maximum) : 100;
  LayoutNode *bar = FlashNode(kProgressBarKey);
  if (toolkit::CSetupItem *item = ItemOf(bar)) {
    // The item gets the raw value with its maximum, not the percentage, in a pool block that this
    // routine does not free after handing it over. If the allocation fails, the item keeps its old
    // data and the modal pass still runs.
    auto *copy = static_cast<UINT32 *>(AllocateZeroPool(sizeof(UINT32)));
    if (copy != nullptr) {
      *copy = value;
      item->SetData(copy, maximum);
    }
  }
  RunOneModalPass();
}

}  // namespace vexo::update
