#include "update/UpdateState.h"

#include "update/files/UsbVolumeList.h"
#include "update/net/NetGlobals.h"

namespace vexo {

UpdateState gUpdate;

VOID ResetUpdateState() {
  // Wipes the password copy before the record is forgotten.
  volatile CHAR16 *password = gUpdate.Settings.ConsoleLockPassword;
  for (UINTN i = 0; i < kConsoleLockPasswordChars + 1; ++i) password[i] = 0;
  gUpdate = UpdateState{};
  gUsbVolumeList = {};
  ResetNetGlobals();
}

}  // namespace vexo
