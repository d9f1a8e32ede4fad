// Placeholder bodies for hook routines whose subsystems are not built yet: each has no
// effect (a byte routine answers 0) until its owner replaces it.
#include "engine/hooks/HookRoutines.h"

namespace vexo {

// TODO(SignalConsoleInputReady): placeholder until its subsystem lands.
VOID SignalConsoleInputReady() {}
// TODO(CallPostKeyProtocol): placeholder until its subsystem lands.
VOID CallPostKeyProtocol(VOID *, VOID *) {}
// TODO(RenameHardDriveBootOptions): placeholder until its subsystem lands.
VOID RenameHardDriveBootOptions() {}
// TODO(CallSetupEntryProtocol): placeholder until its subsystem lands.
VOID CallSetupEntryProtocol() {}
// TODO(ClearLegacyAcpiCopy): placeholder until its subsystem lands.
VOID ClearLegacyAcpiCopy() {}
// TODO(CopyEntryPointsToLegacyRegion): placeholder until its subsystem lands.
VOID CopyEntryPointsToLegacyRegion() {}
// TODO(CallEfiBootProtocolBefore): placeholder until its subsystem lands.
VOID CallEfiBootProtocolBefore() {}
// TODO(CallEfiBootProtocolAfter): placeholder until its subsystem lands.
VOID CallEfiBootProtocolAfter() {}
// TODO(LaunchDiskBootManager): placeholder until its subsystem lands.
VOID LaunchDiskBootManager() {}
// TODO(CountSettingsUpdate): placeholder until its subsystem lands.
VOID CountSettingsUpdate() {}
// TODO(UpdateSecureVarPresent): placeholder until its subsystem lands.
VOID UpdateSecureVarPresent() {}
// TODO(LoadTpmSetupValues): placeholder until its subsystem lands.
VOID LoadTpmSetupValues() {}
// TODO(PrepareCsmPolicy): placeholder until its subsystem lands.
VOID PrepareCsmPolicy() {}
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
// TODO(InstallSetupVariableAccess): placeholder until its subsystem lands.
VOID InstallSetupVariableAccess() {}

}  // namespace vexo
