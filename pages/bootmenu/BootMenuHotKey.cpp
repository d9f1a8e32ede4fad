// F8 on the dashboard, when the board's item flag ("SIBoardItemControl" byte 1, read once at
// setup entry) allows it: the graphical boot menu.
#include "pages/PageRoutines.h"
#include "pages/bootmenu/BootMenuPage.h"
#include "toolkit/ToolkitState.h"

namespace vexo::pages {

UINTN OnBootMenuHotKey(UINTN, UINTN, UINTN) {
  if (toolkit::gToolkit.Session.BoardItemFlag == 0) return 0;
  toolkit::LayoutNode *dashboard = DashboardRoot();
  if (dashboard == nullptr || toolkit::gToolkit.Pages.ShownRoot != dashboard) return 0;
  ShowBootMenu();
  return 0;
}

}  // namespace vexo::pages
