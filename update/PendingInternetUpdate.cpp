// TODO(internet update): the internet update flow replaces these; until it is built the
// internet path opens nothing and reports the network stack as not enabled.
#include "update/InternetUpdate.h"

namespace vexo::update {

EFI_STATUS OpenInternetUpdate() { return EFI_UNSUPPORTED; }
BOOLEAN EnsureNetworkStackEnabled() { return FALSE; }

}  // namespace vexo::update
