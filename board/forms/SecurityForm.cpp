// The Security tab: the two setup passwords of the engine's own variable and the trusted
// computing switches.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {

void WriteSecurityForm(FormWriter &w) {
  using namespace setup;
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormSecurity, kStrSecurity);
  const UINT16 engine = VarStoreIdOf(kEngineVariableIndex);
  const UINT16 maxChars = kPasswordFieldBytes / 2;
  // The user field comes first in the variable, the administrator field after it.
  ifr.Password({kStrAdminPassword, kStrPasswordHelp, kStrAdminPassword, engine, kPasswordFieldBytes, 0}, 3, maxChars);
  ifr.Password({kStrUserPassword, kStrPasswordHelp, kStrUserPassword, engine, 0, 0}, 3, maxChars);

  w.Subtitle(kStrTrustedComputing);
  w.EnabledDisabled(SecurityDeviceSupport, kStrSecurityDevice);
  // Without a security device the TPM items are shown as a note only.
  ifr.SuppressIf().EqIdVal(kStrTpmAbsent, 0);
  w.Text(kStrTpmAbsent);
  ifr.End();
  ifr.SuppressIf().EqIdVal(kStrTpmAbsent, 1);
  ifr.GrayOutIf().EqIdVal(kStrSecurityDevice, 0);
  w.EnabledDisabled(TpmState, kStrTpmState);
  w.CheckBox(PcrBankSha256, kStrPcrBankSha256);
  ifr.End();
  ifr.End();
  // The hidden absent flag the boot-event hooks fill in; the conditions above test it.
  ifr.SuppressIf().True();
  w.CheckBox(TpmAbsent, kStrTpmAbsent, EFI_IFR_FLAG_READ_ONLY);
  ifr.End();
  ifr.End();
}

}  // namespace vexo::board
