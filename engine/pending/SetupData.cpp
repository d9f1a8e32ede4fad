#include "engine/pending/SetupData.h"

namespace vexo {

SetupDataState gSetupData;

VOID ResetSetupDataState() { gSetupData = {}; }

// TODO(LoadSetupData): the setup-data reader is not built yet; start-up ends here until it is.
EFI_STATUS LoadSetupData(EFI_HANDLE) { return EFI_UNSUPPORTED; }

// TODO(ParseSetupDataHeader): placeholder with no effect.
VOID ParseSetupDataHeader() {}

// TODO(ReleaseMergedTables): placeholder with no effect; there are no merged tables yet.
VOID ReleaseMergedTables() {}

}  // namespace vexo
