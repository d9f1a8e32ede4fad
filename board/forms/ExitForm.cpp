// The Save & Exit tab: actions answered by the board's setup driver (one opens the settings
// profiles) and the defaults button.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {

void WriteExitForm(FormWriter &w) {
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormExit, kStrExit);
  ifr.Action({kStrSaveAndReset, kStrActionHelp, kStrSaveAndReset, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  ifr.Action({kStrDiscardAndExit, kStrActionHelp, kStrDiscardAndExit, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  ifr.ResetButton(kStrLoadDefaults, kStrActionHelp, EFI_HII_DEFAULT_CLASS_STANDARD);
  ifr.Action({kStrLaunchShell, kStrActionHelp, kStrLaunchShell, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  // Opens the settings-profile page with the board's profile worker.
  ifr.Action({kStrUserProfile, kStrActionHelp, kStrUserProfile, 0, 0, EFI_IFR_FLAG_CALLBACK}, 0);
  ifr.End();
}

}  // namespace vexo::board
