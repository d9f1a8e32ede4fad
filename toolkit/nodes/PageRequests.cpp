/*
 * Serves a pending page request once, clearing the flag before ShowPage so a request raised
 * meanwhile is kept.
 */
#include "toolkit/nodes/PageRequests.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::toolkit {

VOID ShowRequestedPage() {
  PageState &pages = gToolkit.Pages;
  if (!pages.PageRequested) return;
  pages.PageRequested = FALSE;
  ShowPage(pages.FrameRoot, pages.RememberedFocus);
}

}  // namespace vexo::toolkit
