// What views ask of the repaint manager: re-render a view's content, recomposite its screen
// area, and the screen view at the top of the render tree.
#pragma once

namespace vexo::toolkit {

class CView;

void InvalidateViewContent(CView *view);
void InvalidateViewRect(CView *view);
// Null until the graphical session made the screen.
CView *GetScreenView();
// Queues the views invalidated during the pass for the next render.
void FlushInvalidationList();

}  // namespace vexo::toolkit
