// Hands a block of question values to the open form browser as a varstore's current data.
#pragma once

#include <uefi/Hii.h>

namespace vexo {

// Removes every "&VALUE=..." element (through the next '&' or the end) from Config in place.
VOID RemoveValueElements(CHAR16 *Config);

// The browser's request for the varstore, answered from Block through Config Routing and
// handed back to the browser, so the open form shows Block's values.
EFI_STATUS SetBrowserDataFromBlock(UINTN BlockSize, const UINT8 *Block, const EFI_GUID *VarStoreGuid,
                                   const CHAR16 *VarStoreName);

}  // namespace vexo
