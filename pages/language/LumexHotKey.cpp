// F4: the lighting popup under the lighting button of the advanced frame or the dashboard;
// on any other page (a dialog or a popup shown too) nothing.
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/language/DropPopups.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {
namespace {

constexpr UINT32 kFrameLightingStyle = 30742;
constexpr UINT32 kDashboardLightingStyle = 47127;

}  // namespace

UINTN OnLumexHotKey(UINTN, UINTN, UINTN) {
  toolkit::LayoutNode *shown = toolkit::gToolkit.Pages.ShownRoot;
  if (shown == nullptr) return 0;
  UINT32 style = 0;
  if (shown == AdvancedFrameRoot()) style = kFrameLightingStyle;
  else if (shown == DashboardRoot()) style = kDashboardLightingStyle;
  else return 0;
  toolkit::LayoutNode *button = toolkit::FindNodeById(shown, style);
  if (button == nullptr) return 0;
  // The focus the popup returns to stays what it was.
  PlaceDropPopupUnder(ShowLedPopup(), button);
  return 0;
}

}  // namespace vexo::pages
