// The list of screen areas the next composite redraws: at most 40 rectangles, merged as they
// come, collapsing to the whole screen when a 41st separate one arrives.
#pragma once

#include <uefi/Uefi.h>

#include <algorithm>

#include "gfx/Bitmap.h"
#include "gfx/Geometry.h"

namespace vexo::toolkit {

inline constexpr UINTN kMaxDirtyRects = 40;

struct DirtyRectList {
  UINTN Count = 0;
  gfx::Rect Rects[kMaxDirtyRects] = {};
};

// The whole pixels of a dirty rectangle as the blits send them: the left and top edges and the
// size truncated toward zero.
struct PixelArea {
  INT32 Left;
  INT32 Top;
  INT32 Width;
  INT32 Height;
  bool IsEmpty() const { return Width <= 0 || Height <= 0 || Left < 0 || Top < 0; }
};
inline PixelArea PixelAreaOf(const gfx::Rect &r) {
  return {(INT32)r.left, (INT32)r.top, (INT32)(r.right - r.left), (INT32)(r.bottom - r.top)};
}

// Sets the area's pixels to clear (0) row by row; an area that does not lie inside the bitmap
// is left alone.
inline void ClearPixelArea(gfx::Bitmap &Bitmap, const PixelArea &a) {
  if (a.IsEmpty() || a.Left + a.Width > Bitmap.Width() || a.Top + a.Height > Bitmap.Height()) return;
  for (INT32 y = a.Top; y < a.Top + a.Height; ++y) std::fill_n(Bitmap.Row(y) + a.Left, a.Width, 0u);
}

// Joins r into the first listed rectangle it truly overlaps and then folds every later entry
// that overlaps the grown one into it (leaving (0, 0, 0, 0) in its place); a rectangle that
// overlaps none is appended, or, with the list full, the list becomes the one screen entry.
VOID AddDirtyRect(DirtyRectList &List, const gfx::Rect &r, const gfx::Rect &Screen);

}  // namespace vexo::toolkit
