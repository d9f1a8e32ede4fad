// The EFIAPI service functions of the boot and runtime services tables. UEFI services carry no
// context, so each one routes to Platform::Current().
#pragma once

#include <uefi/Tables.h>

namespace vexo::host {

void FillBootServices(EFI_BOOT_SERVICES &table);
void FillRuntimeServices(EFI_RUNTIME_SERVICES &table);
// Shared by GetNextMonotonicCount and GetNextHighMonotonicCount; only ever grows.
UINT64 &MonotonicCounter();

}  // namespace vexo::host
