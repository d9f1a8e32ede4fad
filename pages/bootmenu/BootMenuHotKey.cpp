// F8 on the dashboard, when the board's item control allows it: the graphical boot menu.
#include "pages/PageRoutines.h"
#include "pages/boardhooks/BoardItemControl.h"
#include "pages/bootmenu/BootMenuPage.h"
#include "toolkit/ToolkitState.h"

namespace vexo::pages {

UINTN OnBootMenuHotKey(UINTN, UINTN, UINTN) {
  UINT8 allowed = 0;
  if (!ReadBoardItemByte(kBoardItemBootMenu, &allowed) || allowed == 0) return 0;
  toolkit::LayoutNode *dashboard = DashboardRoot();
  if (dashboard == nullptr || toolkit::gToolkit.Pages.ShownRoot != dashboard) return 0;
  ShowBootMenu();
  return 0;
}

}  // namespace vexo::pages
