// The update subsystem's globals, returned to their load-time values by ResetUpdateState().
#pragma once

#include <uefi/Uefi.h>

#include "update/image/FlashProgress.h"
#include "update/internet/InternetUpdateState.h"
#include "update/profile/UserProfileState.h"
#include "update/settings/UpdateBuildSettings.h"
#include "update/utility/FlashUtilityState.h"

namespace vexo {

struct UpdateState {
  BOOLEAN SettingsRead = FALSE;
  UpdateBuildSettings Settings = {};
  FlashProgressState Progress = {};
  FlashUtilityState Utility;
  UserProfileState Profile;
  InternetUpdateState Internet;
};
extern UpdateState gUpdate;

// Forgets the settings, the progress hooks and the volume list (whose blocks belonged to an
// earlier boot's pool and are not freed).
VOID ResetUpdateState();

}  // namespace vexo
