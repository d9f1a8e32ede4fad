// The state of the passwords and of the drives' security for one boot: the listed drives,
// the current drive of the setup page, the freeze and the readiness notification.
#pragma once

#include <uefi/HddSecurity.h>
#include <uefi/Hii.h>
#include <uefi/Uefi.h>

#include <vector>

namespace vexo {

// One listed drive. No copy of a drive password is kept: the one typed to unlock is wiped
// as soon as the unlock call returns.
struct HddDeviceRecord {
  HDD_SECURITY_PROTOCOL *Interface = nullptr;
  EFI_HII_HANDLE HiiHandle = nullptr;
  EFI_STRING_ID ModelStringId = 0;
  EFI_STRING_ID LabelStringId = 0;
  UINT8 Locked = 0;
  UINT8 UnlockedWithMaster = 0;
  UINT8 Prompted = 0;
  EFI_HANDLE ControllerHandle = nullptr;
};

struct SecurityState {
  std::vector<HddDeviceRecord> Drives;
  std::vector<EFI_HANDLE> ListedHandles;  // the handle set the list was built from
  UINT16 DriveCount = 0;                  // handed to every drive's interface
  HddDeviceRecord *DriveList = nullptr;   // likewise
  UINT16 CurrentDrive = 0;
  BOOLEAN Frozen = FALSE;
  EFI_EVENT ReadyEvent = nullptr;
  VOID *ReadyRegistration = nullptr;
  BOOLEAN FirstNotification = TRUE;
};
extern SecurityState gSecurity;

// Closes the readiness event and returns the state to its start-up values.
VOID ResetSecurityState();

}  // namespace vexo
