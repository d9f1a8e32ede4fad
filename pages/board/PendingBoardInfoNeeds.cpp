// TODO(fans): the fan settings define LoadFanSettings; until they are built no fan record is
// made or published.
#include "pages/board/BoardInfoNeeds.h"

namespace vexo::pages {

EFI_STATUS LoadFanSettings() { return EFI_NOT_READY; }

}  // namespace vexo::pages
