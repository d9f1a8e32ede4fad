// TODO(pages): the start page, the dashboard, the favourites
// and the function keys' pages define these; until each is built nothing is kept,
// no page exists and the key does nothing.
#include "pages/PageRoutines.h"

namespace vexo::pages {

VOID SaveStartPageOrder() {}
VOID ApplyBootPriority() {}
VOID ReloadDashboardAfterDefaults() {}
toolkit::LayoutNode *DashboardRoot() { return nullptr; }
// No favourites list exists yet, so there is nothing to write.
VOID SaveFavoritesList() {}

UINTN ShowFavoritesPage(UINTN, UINTN, UINTN) { return 0; }
UINTN ToggleDashboard(UINTN, UINTN, UINTN) { return 0; }
UINTN OpenSearchPage(UINTN, UINTN, UINTN) { return 0; }
UINTN StartScreenCapture(UINTN, UINTN, UINTN) { return 0; }
UINTN OnFanHotKey(UINTN, UINTN, UINTN) { return 0; }

}  // namespace vexo::pages
