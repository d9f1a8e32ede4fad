// Routines of other subsystems that the hook table lists. Each is declared here in the shape
// its hook dispatches; the owning subsystem provides the body.
#pragma once

#include "engine/hooks/HookTypes.h"

namespace vexo {

// Boot screen and console start-up (boot/).
VOID DrawQuietBootLogo();
VOID DrawUhdScreenLogo();
VOID SignalConsoleInputReady();
VOID SetTextModeDefaults();
VOID InstallBootFlowStateProtocol();
VOID CancelLogoTimer();
VOID HideBootFlowPages();
VOID MarkBbsPopupCalled();
VOID BootMenuSelection();
VOID CheckPostHotKeys(VOID *Event, VOID *Context);
VOID CallPostKeyProtocol(VOID *Event, VOID *Context);

// Passwords and drive security (boot/).
UINT8 CheckUserPasswordAtBoot();
UINT8 CheckBootPassword();
UINT8 RegisterHddSecurityNotify();
VOID CheckSetupPassword();
VOID RenameHardDriveBootOptions();
VOID EncodeSetupPassword(CHAR16 *Buffer, UINTN Size);

// Boot-event hooks (boot/).
VOID CallSetupEntryProtocol();
VOID ClearLegacyAcpiCopy();
VOID CopyEntryPointsToLegacyRegion();
VOID CallEfiBootProtocolBefore();
VOID CallEfiBootProtocolAfter();
VOID LaunchDiskBootManager();
VOID CountSettingsUpdate();
VOID UpdateSecureVarPresent();
VOID LoadTpmSetupValues();
VOID PrepareCsmPolicy();

// Board hooks of the graphical pages (pages/).
VOID DrawBootScreenBadge();
VOID DrawBootScreenBadgeLarge();
VOID HandleResetRequest();
VOID ReplayBbsBootCurrent();
VOID ClearCmosResetFlag();
VOID EnableSataSsp();
VOID LoadCpuSpecificSetupFamily80();
VOID LoadCpuSpecificSetupFamily81();
VOID InstallSetupVariableAccess();

// Engine parts built with the forms and text engines (engine/).
VOID ChooseScreenMode();
UINT32 MapKeyToAction(KeyRecord *Key);

// The shape adapter of the password hook: (buffer, size in bytes).
VOID RunEncodeSetupPassword(VOID *Buffer, VOID *Size);

}  // namespace vexo
