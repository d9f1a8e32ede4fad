// Placeholder bodies for hook routines whose subsystems are not built yet: each has no
// effect (a byte routine answers 0) until its owner replaces it.
#include "engine/hooks/HookRoutines.h"

namespace vexo {

// TODO(DrawBootScreenBadge): placeholder until its subsystem lands.
VOID DrawBootScreenBadge() {}
// TODO(DrawBootScreenBadgeLarge): placeholder until its subsystem lands.
VOID DrawBootScreenBadgeLarge() {}
// TODO(HandleResetRequest): placeholder until its subsystem lands.
VOID HandleResetRequest() {}
// TODO(ReplayBbsBootCurrent): placeholder until its subsystem lands.
VOID ReplayBbsBootCurrent() {}
// TODO(ClearCmosResetFlag): placeholder until its subsystem lands.
VOID ClearCmosResetFlag() {}
// TODO(EnableSataSsp): placeholder until its subsystem lands.
VOID EnableSataSsp() {}
// TODO(LoadCpuSpecificSetupFamily80): placeholder until its subsystem lands.
VOID LoadCpuSpecificSetupFamily80() {}
// TODO(LoadCpuSpecificSetupFamily81): placeholder until its subsystem lands.
VOID LoadCpuSpecificSetupFamily81() {}

}  // namespace vexo
