// TODO(pages): the resident pages, the dashboard, the favourites and the board information
// replace these; until they are built no page tree is made and nothing is read.
#include "pages/PageServices.h"

namespace vexo::pages {

VOID BuildStartPage() {}
VOID BuildBootPage() {}
VOID BuildBbsMenuPage() {}

VOID LoadFavorites() {}

}  // namespace vexo::pages
