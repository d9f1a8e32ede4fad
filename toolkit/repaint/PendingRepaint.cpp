// TODO(repaint): the repaint manager replaces these: until then nothing is queued for
// rendering or compositing and there is no screen view (callers use the screen size).
#include "toolkit/repaint/Invalidation.h"

namespace vexo::toolkit {

void InvalidateViewContent(CView *view) {}
void InvalidateViewRect(CView *view) {}
CView *GetScreenView() { return nullptr; }
void FlushInvalidationList() {}

}  // namespace vexo::toolkit
