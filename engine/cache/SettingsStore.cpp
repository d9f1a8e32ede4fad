#include "engine/cache/SettingsStore.h"

namespace vexo {

// TODO(LoadValueSet): placeholder with no effect until the save and load paths are built.
VOID LoadValueSet(VariableCacheEntry *, const CHAR16 *) {}

}  // namespace vexo
