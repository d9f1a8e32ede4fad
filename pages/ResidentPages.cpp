/*
 * Releases the resident pages in one call, by running each page's own release routine in a fixed
 * order. It keeps no state of its own and looks at no result, so one release cannot stop the ones
 * after it.
 */
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/bootmenu/BootMenuPage.h"
#include "pages/capture/ScreenCapture.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/datetime/DateTimeDialog.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/editbox/EditBox.h"
#include "pages/favorites/FavoritesEditor.h"
#include "pages/fans/FanTuningPage.h"
#include "pages/language/DropPopups.h"
#include "pages/password/PasswordDialog.h"
#include "pages/popup/PopupList.h"
#include "pages/progress/ProgressBox.h"
#include "pages/savechanges/SaveChangesPage.h"
#include "pages/start/StartPages.h"
#include "pages/search/SearchPage.h"
#include "update/FlashUtility.h"

namespace vexo::pages {

// Nothing registers itself here: a new resident page needs its own call added to this list.
VOID ReleaseResidentPages() {
  ReleaseMessageBoxPage();
  ReleasePopupListPage();
  ReleaseProgressPage();
  ReleaseEditBoxPage();
  ReleasePasswordPage();
  ReleaseSaveChangesPage();
  ReleaseLastModifiedPage();
  update::ReleaseFlashUtilityPages();
  ReleaseFanTuningPage();
  ReleaseDateTimePage();
  ReleaseDropPopups();
  ReleaseBootMenuPage();
  ReleaseFavoritesPage();
  ReleaseStartPages();
  ReleaseScreenCapture();
  ReleaseSearchPage();
  ReleaseDashboard();
}

}  // namespace vexo::pages
