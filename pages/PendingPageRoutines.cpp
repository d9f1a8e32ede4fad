// TODO(pages): the start page, the dashboard, the favourites
// and the function keys' pages define these; until each is built nothing is kept,
// no page exists and the key does nothing.
#include "pages/PageRoutines.h"
#include "pages/forms/FormPages.h"

namespace vexo::pages {

VOID SaveStartPageOrder() {}
// No favourites list exists yet, so there is nothing to write.
VOID SaveFavoritesList() {}

// TODO(frame): the favourites tab is its own issue's; until then nothing opens.
// Until the favourites exist, their tab shows the page of its form like any other tab.
EFI_STATUS OnFavoritesTab(toolkit::NodeDescriptor *Descriptor, VOID *Detail) { return OnFormTab(Descriptor, Detail); }

UINTN ShowFavoritesPage(UINTN, UINTN, UINTN) { return 0; }
UINTN OpenSearchPage(UINTN, UINTN, UINTN) { return 0; }
UINTN StartScreenCapture(UINTN, UINTN, UINTN) { return 0; }

}  // namespace vexo::pages
