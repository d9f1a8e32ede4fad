// What views ask of the repaint manager: re-render a view's content, recomposite its screen
// area, and the screen view at the top of the render tree; and the loop pass's flush of the
// deferred updates.
#pragma once

namespace vexo::toolkit {

class CView;

void InvalidateViewContent(CView *view);
void InvalidateViewRect(CView *view);
// Null until the graphical session made the screen.
CView *GetScreenView();
// Runs every deferred update asked for since the last flush (and those asked for meanwhile).
void FlushInvalidationList();

}  // namespace vexo::toolkit
