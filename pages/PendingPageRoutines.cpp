// TODO(pages): the dashboard, the search and the screen capture
// and the function keys' pages define these; until each is built nothing is kept,
// no page exists and the key does nothing.
#include "pages/PageRoutines.h"
#include "pages/forms/FormPages.h"

namespace vexo::pages {

VOID ApplyBootPriority() {}
VOID ReloadDashboardAfterDefaults() {}
toolkit::LayoutNode *DashboardRoot() { return nullptr; }

// TODO(frame): the dashboard's way back is its own issue's; until then nothing opens.
VOID LeaveDashboard() {}


}  // namespace vexo::pages
