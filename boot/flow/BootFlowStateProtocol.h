// The boot-flow state protocol other drivers ask about the boot flow, and the boot-time
// password check of the POST start.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID BOOT_FLOW_STATE_PROTOCOL_GUID = {
    0x42544f90, 0xb0c2, 0x42f2, {0x88, 0x4d, 0x27, 0x69, 0xae, 0x65, 0x99, 0xc5}};

// The board's boot-password policy (another driver's interface, read as bytes): byte 0 clear or
// byte 69 set asks the boot password at every boot; otherwise "CheckUserPSW" decides.
inline constexpr EFI_GUID BOOT_PASSWORD_POLICY_PROTOCOL_GUID = {
    0x0302cb4f, 0xaf05, 0x4a16, {0x99, 0xa9, 0x31, 0xad, 0xcf, 0x87, 0x08, 0x90}};
inline constexpr UINTN kPolicyAlwaysAskByte = 69;

struct BootFlowStateProtocol {
  EFI_STATUS(EFIAPI *GetBootFlowState)(UINT8 *SetupRequest, UINT32 *Condition);
  EFI_STATUS(EFIAPI *ClosePostKeyTimer)();
  EFI_STATUS(EFIAPI *FreezeHddSecurity)();
};

EFI_STATUS EFIAPI GetBootFlowState(UINT8 *SetupRequest, UINT32 *Condition);
EFI_STATUS EFIAPI ClosePostKeyTimer();

}  // namespace vexo
