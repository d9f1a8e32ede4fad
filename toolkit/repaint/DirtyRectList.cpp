#include "toolkit/repaint/DirtyRectList.h"

namespace vexo::toolkit {

VOID AddDirtyRect(DirtyRectList &List, const gfx::Rect &r, const gfx::Rect &Screen) {
  for (UINTN i = 0; i < List.Count; ++i) {
    gfx::Rect &grown = List.Rects[i];
    if (!grown.Intersects(r)) continue;
    grown.Join(r);
    // One pass over the later entries; an earlier one the grown rectangle now reaches stays.
    for (UINTN j = i + 1; j < List.Count; ++j) {
      if (!List.Rects[j].Intersects(grown)) continue;
      grown.Join(List.Rects[j]);
      List.Rects[j] = {};
    }
    return;
  }
  if (List.Count == kMaxDirtyRects) {
    List.Rects[0] = Screen;
    List.Count = 1;
    return;
  }
  List.Rects[List.Count++] = r;
}

}  // namespace vexo::toolkit
