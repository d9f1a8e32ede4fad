// Placeholders for the services of BootOptionServices.h whose owners are not built yet.
#include "boot/options/BootOptionServices.h"

namespace vexo {

// TODO(PrepareGraphicalConsole): the graphical session is not built yet.
VOID PrepareGraphicalConsole() {}

}  // namespace vexo
