// TODO(repaint): the repaint manager defines these (its key target view and cursor view);
// until it is built there is neither, so keys without a focused view go nowhere and no cursor
// view is moved.
#include "toolkit/input/InputNeeds.h"

namespace vexo::toolkit {

CView *GetKeyTargetView() { return nullptr; }
CView *GetCursorView() { return nullptr; }

}  // namespace vexo::toolkit
