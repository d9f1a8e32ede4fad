// The repaint manager's two views input dispatch uses: the view that takes keys when no focus
// entry is current, and the cursor the pointer poll moves. Neither is made here: a manager that
// was never attached has none.
#include "toolkit/input/InputNeeds.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/repaint/RepaintManager.h"

namespace vexo::toolkit {

CView *GetKeyTargetView() {
  return gToolkit.RepaintManager != nullptr ? gToolkit.RepaintManager->KeyTargetView : nullptr;
}

CView *GetCursorView() { return gToolkit.RepaintManager != nullptr ? gToolkit.RepaintManager->CursorView : nullptr; }

}  // namespace vexo::toolkit
