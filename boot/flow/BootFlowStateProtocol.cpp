/*
 * Publishes a protocol through which other drivers ask how the boot flow stands, and decides at
 * boot whether a password is asked. The answers come from gBootFlow as it is at the call.
 * InstallBootFlowStateProtocol also looks up the board's policy and keeps it there, so it has to
 * run before CheckUserPasswordAtBoot for that policy to count.
 */
#include "boot/flow/BootFlowStateProtocol.h"

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr EFI_GUID kCheckUserPasswordGuid = {
    0xef08280a, 0xbc68, 0x491b, {0xab, 0x3b, 0x59, 0x25, 0x62, 0xda, 0xe5, 0x83}};

// The protocol's members use the EFIAPI calling convention and FreezeHddSecurity is declared
// without it, so this wrapper stands between them.
EFI_STATUS EFIAPI FreezeHddSecurityEntry() { return FreezeHddSecurity(); }

BootFlowStateProtocol gBootFlowStateProtocol = {GetBootFlowState, ClosePostKeyTimer, FreezeHddSecurityEntry};

}  // namespace

EFI_STATUS EFIAPI GetBootFlowState(UINT8 *SetupRequest, UINT32 *Condition) {
  // The key check runs before the fields are read, so whatever it changes in gBootFlow is already
  // in this answer.
  RunHook2(HookId::HOOK_CHECK_POST_KEYS, CheckPostHotKeys, nullptr, nullptr);
  if (SetupRequest != nullptr) *SetupRequest = gBootFlow.SetupRequest;
  if (Condition != nullptr) *Condition = gBootFlow.Condition;
  return gBootFlow.SetupRequest || gBootFlow.Condition != Condition::Normal ? EFI_SUCCESS : EFI_NOT_READY;
}

EFI_STATUS EFIAPI ClosePostKeyTimer() {
  CloseEventAndClear(&gBootFlow.PostKeyTimer);
  return EFI_SUCCESS;
}

VOID InstallBootFlowStateProtocol() {
  BootFlowState &flow = gBootFlow;
  flow.StateProtocolHandle = nullptr;
  gBS->InstallProtocolInterface(&flow.StateProtocolHandle, const_cast<EFI_GUID *>(&BOOT_FLOW_STATE_PROTOCOL_GUID),
                                EFI_NATIVE_INTERFACE, &gBootFlowStateProtocol);
  VOID *policy = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&BOOT_PASSWORD_POLICY_PROTOCOL_GUID), nullptr, &policy))) {
    policy = nullptr;
  }
  flow.BootPasswordPolicy = static_cast<UINT8 *>(policy);
}

UINT8 CheckUserPasswordAtBoot() {
  UINT8 asked = 0;
  UINTN size = sizeof(asked);
  // A missing variable, or one longer than a byte, makes the read fail and counts as 0.
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"CheckUserPSW"), const_cast<EFI_GUID *>(&kCheckUserPasswordGuid),
                                 nullptr, &size, &asked))) {
    asked = 0;
  }
  // Without the board's policy the password is asked, the safe side.
  const UINT8 *policy = gBootFlow.BootPasswordPolicy;
  // With policy byte 0 = 1, byte 69 = 0 and CheckUserPSW = 0 the check is skipped and 0 returned;
  // changing CheckUserPSW to 1 is enough to ask.
  if (policy == nullptr || policy[0] == 0 || policy[kPolicyAlwaysAskByte] == 1 || asked != 0) {
    return CheckBootPassword();
  }
  return 0;
}

}  // namespace vexo
