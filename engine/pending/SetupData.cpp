#include "engine/pending/SetupData.h"

namespace vexo {

SetupDataState gSetupData;

VOID ResetSetupDataState() { gSetupData = {}; }

// TODO(ReleaseMergedTables): placeholder with no effect; there are no merged tables yet.
VOID ReleaseMergedTables() {}

}  // namespace vexo
