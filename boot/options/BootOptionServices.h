// What the boot options need of other parts of the driver: the boot flow's condition and
// notices (built by the boot flow), the variable cache's working copies (OrderWorkingCopies.cpp),
// legacy priorities, the drive freeze, the boot screen and the setup-entry preparation.
#pragma once

#include <uefi/DevicePath.h>

#include <vector>

#include "boot/options/BootOptionRecord.h"

namespace vexo {

// Variable-cache indexes of the orders the boot options read and refresh.
inline constexpr UINT32 kCacheBootOrder = 7;
inline constexpr UINT32 kCacheLegacyDevOrder = 8;
inline constexpr UINT32 kCacheDriverOrder = 23;

// Built by the boot flow: the in-memory boot-flow condition (7 = fast boot).
UINT32 CurrentBootFlowCondition();
// Built by the boot flow: the Secure Boot violation notice, for EFI_SECURITY_VIOLATION only, and (Ex) also for
// EFI_ACCESS_DENIED with the post state 5 while it is shown.
VOID SecureBootViolationBox(EFI_STATUS Status);
VOID SecureBootViolationBoxEx(EFI_STATUS Status);
// Freezes the drives' security state once per boot.
EFI_STATUS FreezeHddSecurity();
// Removes the boot-logo table before a legacy boot.
VOID RemoveBootLogoTable();
// Restores the graphics mode of the saved resolution when the current mode differs.
VOID RestoreSavedResolution();
// Legacy boot priorities for Option, or from the rest of an order, and one device put at priority 0.
EFI_STATUS SetBbsPriorities(const BootOptionRecord &Option, const UINT16 *OrderTail, UINTN Count);
EFI_STATUS PutBbsDeviceFirst(const BootOptionRecord &Option, UINT16 DeviceIndex);
// Rebuilds "LegacyDevOrder" from the boot list.
EFI_STATUS RebuildLegacyDevOrder();
// The setup-entry preparation before the boot menu's first screen (boot/flow/SetupEntryPath.cpp).
VOID PrepareGraphicalConsole();

// The working copy of a cached variable, else its stored value; FALSE when neither gives bytes.
BOOLEAN ReadWorkingCopy(UINT32 Index, std::vector<UINT8> *Bytes);
// Replaces one working copy (entries 7, 11, 12, 22, 23); EFI_NOT_READY without a working copy.
EFI_STATUS WriteWorkingCopy(UINT32 Index, const std::vector<UINT8> &Bytes);
// Refreshes one working copy from the store.
VOID RefreshWorkingCopy(UINT32 Index);
// Reloads every working copy from the stores (missing ones take the standard defaults).
EFI_STATUS ReloadWorkingCopy();

}  // namespace vexo
