#include "pages/PageServices.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/popup/PopupList.h"

namespace vexo::pages {

VOID ReleaseResidentPages() {
  ReleaseMessageBoxPage();
  ReleasePopupListPage();
}

}  // namespace vexo::pages
