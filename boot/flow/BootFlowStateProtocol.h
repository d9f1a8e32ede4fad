// The boot-flow state protocol other drivers ask about the boot flow, and the boot-time
// password check of the POST start.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID BOOT_FLOW_STATE_PROTOCOL_GUID = {
    0x42544f90, 0xb0c2, 0x42f2, {0x88, 0x4d, 0x27, 0x69, 0xae, 0x65, 0x99, 0xc5}};

struct BootFlowStateProtocol {
  EFI_STATUS(EFIAPI *GetBootFlowState)(UINT8 *SetupRequest, UINT32 *Condition);
  EFI_STATUS(EFIAPI *ClosePostKeyTimer)();
  EFI_STATUS(EFIAPI *FreezeHddSecurity)();
};

EFI_STATUS EFIAPI GetBootFlowState(UINT8 *SetupRequest, UINT32 *Condition);
EFI_STATUS EFIAPI ClosePostKeyTimer();

}  // namespace vexo
