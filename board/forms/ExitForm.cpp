// The Save & Exit tab: actions answered by the board's setup driver (one opens the settings
// profiles), the defaults button, and the items the front end answers itself. Such an item is a
// submenu whose condition compares the hidden question of the exit-item list with the item's
// id; the front end looks the id up in its exit-item table when the item is chosen.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {
namespace {

// Exit-item id of the firmware update utility.
constexpr UINT16 kFlashUtilityItem = 0x27;

void WriteFrontEndItem(fwbuild::IfrBuilder &ifr, FormStr prompt, UINT16 itemId) {
  ifr.SuppressIf().EqIdVal(kStrExitItemList, itemId);
  ifr.Ref({prompt, kStrActionHelp, prompt, 0, 0, 0}, kFormExit);
  ifr.End();
}

}  // namespace

void WriteExitForm(FormWriter &w) {
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormExit, kStrExit);
  ifr.Action({kStrSaveAndReset, kStrActionHelp, kStrSaveAndReset, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  ifr.Action({kStrDiscardAndExit, kStrActionHelp, kStrDiscardAndExit, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  ifr.ResetButton(kStrLoadDefaults, kStrActionHelp, EFI_HII_DEFAULT_CLASS_STANDARD);
  ifr.Action({kStrLaunchShell, kStrActionHelp, kStrLaunchShell, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  // Opens the settings-profile page with the board's profile worker.
  ifr.Action({kStrUserProfile, kStrActionHelp, kStrUserProfile, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  WriteFrontEndItem(ifr, kStrGlimFlash, kFlashUtilityItem);
  // The list's question, never shown.
  ifr.SuppressIf().True();
  w.Numeric(kExitItemList, kStrExitItemList, 0, 0xFFFF, 1);
  ifr.End();
  ifr.End();
}

}  // namespace vexo::board
