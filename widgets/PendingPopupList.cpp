// TODO(pages): the popup-list dialog defines these; until it is built no popup list runs, so
// a list box always reports its choice to its owner.
#include "pages/popup/PopupListChoice.h"

namespace vexo::pages {

BOOLEAN IsPopupListRunning() { return FALSE; }

VOID TakePopupListChoice(INT32 Index) {}

}  // namespace vexo::pages
