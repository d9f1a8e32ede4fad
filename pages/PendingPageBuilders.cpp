// TODO(pages): the dashboard and the board information replace these; until they are built
// no page tree is made and nothing is read.
#include "pages/PageServices.h"

namespace vexo::pages {

VOID FillDashboardInfo() {}
// No dashboard exists yet: the advanced frame stays the page shown.
VOID ShowDashboard(UINTN) {}

}  // namespace vexo::pages
