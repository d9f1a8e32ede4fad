// The compiled forms blob read from the driver's firmware-volume file, and the engine tables.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct SetupDataState {
  UINTN VariableCount = 0;  // entries of the setup data's variable list
};
extern SetupDataState gSetupData;
VOID ResetSetupDataState();

// Built by the forms model (engine/forms/SetupDataEntry.cpp).
EFI_STATUS LoadSetupData(EFI_HANDLE ImageHandle);
VOID ParseSetupDataHeader();

// Releases the merged tables and returns to the tables of the setup data alone.
VOID ReleaseMergedTables();

}  // namespace vexo
