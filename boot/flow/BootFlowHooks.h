// Small routines the hook table and the boot options link into the boot flow.
#pragma once

#include <uefi/Hii.h>
#include <uefi/Uefi.h>

namespace vexo {

EFI_STATUS PublishOsIndicationsSupport();
// The notice of a launch refused by Secure Boot (EFI_SECURITY_VIOLATION; the Ex form also for
// EFI_ACCESS_DENIED, with the post state 5 while it is shown).
VOID SecureBootViolationBox(EFI_STATUS Status);
VOID SecureBootViolationBoxEx(EFI_STATUS Status);
// The in-memory boot-flow condition.
UINT32 CurrentBootFlowCondition();
// The first RAW section of File on the given volumes; Handles is freed in every case.
EFI_STATUS ReadFirmwareVolumeSection(const EFI_GUID *File, VOID **Buffer, UINTN *Size, UINTN HandleCount,
                                     EFI_HANDLE *Handles);
EFI_STATUS GetFormsetClass(EFI_HII_HANDLE HiiHandle, UINT16 *Class, UINT16 *SubClass);

}  // namespace vexo
