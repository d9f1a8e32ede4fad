// Placeholder bodies for hook routines whose subsystems are not built yet: each has no
// effect (a byte routine answers 0) until its owner replaces it.
#include "engine/hooks/HookRoutines.h"

namespace vexo {

// TODO(DrawQuietBootLogo): placeholder until its subsystem lands.
VOID DrawQuietBootLogo() {}
// TODO(DrawUhdScreenLogo): placeholder until its subsystem lands.
VOID DrawUhdScreenLogo() {}
// TODO(SignalConsoleInputReady): placeholder until its subsystem lands.
VOID SignalConsoleInputReady() {}
// TODO(SetTextModeDefaults): placeholder until its subsystem lands.
VOID SetTextModeDefaults() {}
// TODO(InstallBootFlowStateProtocol): placeholder until its subsystem lands.
VOID InstallBootFlowStateProtocol() {}
// TODO(CancelLogoTimer): placeholder until its subsystem lands.
VOID CancelLogoTimer() {}
// TODO(HideBootFlowPages): placeholder until its subsystem lands.
VOID HideBootFlowPages() {}
// TODO(MarkBbsPopupCalled): placeholder until its subsystem lands.
VOID MarkBbsPopupCalled() {}
// TODO(BootMenuSelection): placeholder until its subsystem lands.
VOID BootMenuSelection() {}
// TODO(CheckPostHotKeys): placeholder until its subsystem lands.
VOID CheckPostHotKeys(VOID *, VOID *) {}
// TODO(CallPostKeyProtocol): placeholder until its subsystem lands.
VOID CallPostKeyProtocol(VOID *, VOID *) {}
// TODO(CheckUserPasswordAtBoot): placeholder until its subsystem lands.
UINT8 CheckUserPasswordAtBoot() { return 0; }
// TODO(CheckBootPassword): placeholder until its subsystem lands.
UINT8 CheckBootPassword() { return 0; }
// TODO(RegisterHddSecurityNotify): placeholder until its subsystem lands.
UINT8 RegisterHddSecurityNotify() { return 0; }
// TODO(CheckSetupPassword): placeholder until its subsystem lands.
VOID CheckSetupPassword() {}
// TODO(RenameHardDriveBootOptions): placeholder until its subsystem lands.
VOID RenameHardDriveBootOptions() {}
// TODO(EncodeSetupPassword): placeholder until its subsystem lands.
VOID EncodeSetupPassword(CHAR16 *, UINTN) {}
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
