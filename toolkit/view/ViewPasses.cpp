// CView passes: the render pass into the views' own surfaces (an opaque view that composites
// as a plain copy draws in place instead), the composite pass onto a canvas, the hit test, the
// focus searches, and the bounds and culling they use.
#include "toolkit/view/View.h"

#include <algorithm>

#include "gfx/Path.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/view/SurfaceCache.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {
namespace {

// Deeper linked-view and child chains than this end a focus search (a linked view that
// leads back up the tree would otherwise never end it).
constexpr int kMaxFocusSearchDepth = 256;

gfx::Rect ScreenBounds() {
  if (const CView *screen = GetScreenView()) return screen->GetBounds();
  return gfx::Rect::FromXYWH(0, 0, (float)gToolkit.ScreenWidth, (float)gToolkit.ScreenHeight);
}

bool Focusable(const CView *v) {
  return v->GetDelegate() != nullptr && v->IsFocusable() && v->IsVisible() && v->IsEnabled();
}

// The walk of FindFocusableForward (siblings after, first child) or Backward (siblings
// before, last child).
struct SearchDirection {
  CView *(CView::*Sibling)() const;
  CView *(CView::*Child)() const;
};
constexpr SearchDirection kForward{&CView::GetNextSibling, &CView::GetFirstChild};
constexpr SearchDirection kBackward{&CView::GetPreviousSibling, &CView::GetLastChild};

CView *Search(CView *start, const SearchDirection &direction, int depth) {
  if (depth > kMaxFocusSearchDepth) return nullptr;
  for (CView *v = start; v != nullptr; v = (v->*direction.Sibling)()) {
    if (!v->IsVisible()) continue;
    if (Focusable(v)) return v;
    if (CView *found = Search(v->GetLinkedView(), direction, depth + 1)) return found;
    if (CView *found = Search((v->*direction.Child)(), direction, depth + 1)) return found;
  }
  return nullptr;
}

bool Encloses(const gfx::Rect &outer, const gfx::Rect &inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// A dirty rectangle's part of a view as disjoint rectangles, the view's opaque children cut out.
constexpr UINTN kMaxPieces = 48;
struct Pieces {
  UINTN Count = 0;
  gfx::Rect Rects[kMaxPieces];
};

// Replaces each piece that overlaps the hole by its parts outside it (the bands above and below
// the hole, and the parts left and right of it between them). False, with the pieces as they
// were, when they would not fit.
bool CutOut(Pieces &pieces, const gfx::Rect &hole) {
  Pieces next;
  auto keep = [&next](const gfx::Rect &r) {
    if (!(r.Width() > 0 && r.Height() > 0)) return true;
    if (next.Count == kMaxPieces) return false;
    next.Rects[next.Count++] = r;
    return true;
  };
  for (UINTN i = 0; i < pieces.Count; ++i) {
    const gfx::Rect &r = pieces.Rects[i];
    if (!r.Intersects(hole)) {
      if (!keep(r)) return false;
      continue;
    }
    const float top = std::max(r.top, hole.top), bottom = std::min(r.bottom, hole.bottom);
    if (!keep({r.left, r.top, r.right, top}) || !keep({r.left, bottom, r.right, r.bottom}) ||
        !keep({r.left, top, std::max(r.left, hole.left), bottom}) ||
        !keep({std::min(r.right, hole.right), top, r.right, bottom})) {
      return false;
    }
  }
  pieces = next;
  return true;
}

// The part of a dirty rectangle r (inside the view) that the view's opaque children leave
// uncovered. Unturned, the parts can be drawn apart with the same pixels; turned, their
// antialiased edges would show, and only an opaque child that encloses it all is cut out.
void Uncovered(const CView &view, const gfx::Rect &r, bool split, Pieces &pieces) {
  pieces.Count = 0;
  pieces.Rects[pieces.Count++] = r;
  for (const CView *child = view.GetFirstChild(); child != nullptr && pieces.Count > 0; child = child->GetNextSibling()) {
    if (!split) {
      if (child->CompositesOpaque() && Encloses(child->GetBounds(), r)) pieces.Count = 0;
      continue;
    }
    if (child->CompositesOpaque() && !CutOut(pieces, child->GetBounds())) break;  // the rest drawn over
  }
}

bool Reaches(UINTN count, const gfx::Rect *rects, const gfx::Rect &bounds) {
  for (UINTN i = 0; rects != nullptr && i < count; ++i) {
    if (rects[i].Intersects(bounds)) return true;
  }
  return false;
}

}  // namespace

gfx::Rect CView::GetBounds() const {
  return {(float)absoluteX_, (float)absoluteY_, (float)absoluteX_ + (float)width_, (float)absoluteY_ + (float)height_};
}

BOOLEAN CView::Contains(INT32 x, INT32 y) const {
  return absoluteX_ <= x && x < absoluteX_ + width_ && absoluteY_ <= y && y < absoluteY_ + height_;
}

BOOLEAN CView::IsOnScreen() const { return GetBounds().Intersects(ScreenBounds()); }

BOOLEAN CView::CullIfHidden() {
  const INT32 screenWidth = (INT32)gToolkit.ScreenWidth, screenHeight = (INT32)gToolkit.ScreenHeight;
  const bool onScreen = !(absoluteX_ < 0 && absoluteX_ + width_ < 0) && absoluteX_ <= screenWidth &&
                        !(absoluteY_ < 0 && absoluteY_ + height_ < 0) && absoluteY_ <= screenHeight;
  if (visible_ && onScreen) return FALSE;
  ReleaseCaches();
  return TRUE;
}

void CView::DrawContent(gfx::Canvas &canvas) {
  if (background_ != 0) {
    gfx::Paint paint;
    paint.SetColor(background_);
    canvas.DrawPaint(paint);
  }
  if (showImage_ && image_) {
    canvas.DrawBitmapRect(*image_, nullptr, gfx::Rect::FromXYWH(0, 0, (float)width_, (float)height_));
  }
  if (delegate_ != nullptr) delegate_->Draw(canvas);
}

BOOLEAN CView::RenderSurface() {
  // An opaque background covers every pixel of the last render; anything else starts clear.
  // Renders draw only inside their drawn bounds, so a surface that starts clear needs only
  // the last render's bounds cleared; pixels the view's owner wrote are cleared in full.
  const bool opaque = (background_ >> 24) == 0xFF;
  if (!surface_) {
    surface_ = opaque ? COffscreenSurface::Make(width_, height_, COffscreenSurface::Pixels::Unset)
                      : gToolkit.Surfaces.TakeClear(width_, height_);
  }
  if (!surface_) return FALSE;  // no memory: the view is not drawn
  gfx::Canvas &canvas = surface_->Canvas();
  if (!opaque && ownsPixels_) canvas.Clear(0);
  else if (!opaque) ClearDrawnPixels(*surface_);
  canvas.ResetDrawnBounds();
  canvas.Save();
  DrawContent(canvas);
  canvas.Restore();
  inked_ = opaque ? gfx::Rect::FromXYWH(0, 0, (float)width_, (float)height_) : canvas.GetDrawnBounds();
  // Whatever is drawn over an opaque fill stays opaque (the canvas draws source-over).
  surfaceOpaque_ = opaque ? TRUE : FALSE;
  inPlace_ = FALSE;
  return TRUE;
}

BOOLEAN CView::DrawsInPlace() const {
  if ((background_ >> 24) != 0xFF || ownsPixels_ || IsTurned() || GetEffectiveAlpha() != 255) return FALSE;
  // A scaled image is sampled once into a surface rather than at every composite.
  return !(showImage_ && image_ && (image_->Width() != width_ || image_->Height() != height_));
}

void CView::RenderContent() {
  if (DrawsInPlace()) {
    DropSurface();
    surfaceOpaque_ = FALSE;
    inPlace_ = TRUE;
  } else if (!RenderSurface()) {
    return;
  }
  InvalidateViewRect(this);
  contentDirty_ = FALSE;
}

void CView::Render() {
  if (CullIfHidden()) return;
  if (contentDirty_ && hasContent_) RenderContent();
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) child->Render();
}

BOOLEAN CView::CompositesOpaque() const {
  if (!visible_ || rotation_ != 0 || GetEffectiveAlpha() != 255) return FALSE;
  if (surface_) return surfaceOpaque_ && surface_->Width() >= width_ && surface_->Height() >= height_;
  // Drawn in place, or into a surface of its own at the composite: an opaque fill of its bounds.
  return inPlace_ && (background_ >> 24) == 0xFF;
}

BOOLEAN CView::IsTurned() const {
  for (const CView *view = this; view != nullptr; view = view->parent_) {
    if (view->rotation_ != 0) return TRUE;
  }
  return FALSE;
}

BOOLEAN CView::ChildPaintsOver(const gfx::Rect &area) const {
  for (const CView *child = firstChild_; child != nullptr; child = child->nextSibling_) {
    if (child->CompositesOpaque() && Encloses(child->GetBounds(), area)) return TRUE;
  }
  return FALSE;
}

BOOLEAN CView::PaintsOver(const gfx::Rect &area) const {
  if (!visible_) return FALSE;
  return (CompositesOpaque() && Encloses(GetBounds(), area)) || ChildPaintsOver(area);
}

void CView::Composite(gfx::Canvas &canvas, UINTN count, const gfx::Rect *rects, const gfx::Rect &clip, INT32 dx,
                      INT32 dy) {
  if (!visible_) return;
  gfx::Rect bounds = GetBounds();
  if (!bounds.Intersect(clip)) return;
  // Only a clip or a turn changes the canvas for this view and its children; the many views
  // that do neither leave it as they found it without a save of their own.
  const bool saves = clip_ || rotation_ != 0;
  if (saves) canvas.Save();
  if (clip_) {
    gfx::Rect local = bounds;
    local.Offset((float)-dx, (float)-dy);
    canvas.ClipRect(local);
  }
  if (rotation_ != 0) {
    canvas.Rotate((float)rotation_, (float)(absoluteX_ + pivotX_ - dx), (float)(absoluteY_ + pivotY_ - dy));
  }
  // A view that no dirty rectangle reaches draws nothing of its own (its children may still
  // lie outside it).
  if (Reaches(count, rects, bounds)) {
    // Turned, faded or given a scaled image since it rendered in place: it composites from a
    // surface of its own from now on.
    if (inPlace_ && !DrawsInPlace()) RenderSurface();
    if (inPlace_) CompositeInPlace(canvas, count, rects, bounds, dx, dy);
    else if (surface_) CompositeSurface(canvas, count, rects, bounds, dx, dy);
  }
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) {
    child->Composite(canvas, count, rects, clip, dx, dy);
  }
  if (saves) canvas.Restore();
}

void CView::CompositeSurface(gfx::Canvas &canvas, UINTN count, const gfx::Rect *rects, const gfx::Rect &bounds,
                             INT32 dx, INT32 dy) {
  const UINT32 alpha = GetEffectiveAlpha();
  gfx::Paint paint;
  paint.SetColor(alpha << 24);
  // An opaque, unrotated surface at full alpha replaces what lies under it: a plain copy
  // instead of a blend.
  const bool copy = surfaceOpaque_ && alpha == 255 && rotation_ == 0;
  if (copy) paint.SetTransferMode(gfx::TransferMode::Src);
  const bool split = !IsTurned();
  // Unturned, only the pixels the render may have drawn are composited (the rest are clear);
  // turned, the surface is drawn whole, so its edges are sampled as before.
  gfx::Rect drawn = bounds;
  if (split && !ownsPixels_) {
    drawn = inked_;
    drawn.Offset((float)absoluteX_, (float)absoluteY_);
  }
  for (UINTN i = 0; rects != nullptr && i < count; ++i) {
    gfx::Rect r = rects[i];
    if (!(r.Width() > 0) || !r.Intersect(bounds) || !r.Intersect(drawn)) continue;
    Pieces pieces;
    Uncovered(*this, r, split, pieces);
    for (UINTN k = 0; k < pieces.Count; ++k) {
      const gfx::Rect &piece = pieces.Rects[k];
      const gfx::Rect source = {(float)(INT32)(piece.left - absoluteX_), (float)(INT32)(piece.top - absoluteY_),
                                (float)(INT32)(piece.right - absoluteX_), (float)(INT32)(piece.bottom - absoluteY_)};
      gfx::Rect destination = piece;
      destination.Offset((float)-dx, (float)-dy);
      canvas.DrawBitmapRect(surface_->Bitmap(), &source, destination, alpha == 255 && !copy ? nullptr : &paint);
    }
  }
}

void CView::CompositeInPlace(gfx::Canvas &canvas, UINTN count, const gfx::Rect *rects, const gfx::Rect &clip,
                             INT32 dx, INT32 dy) {
  // Every dirty part the opaque children leave uncovered, as one clip: the content is drawn
  // once whatever the number of parts.
  gfx::Path area;
  for (UINTN i = 0; rects != nullptr && i < count; ++i) {
    gfx::Rect r = rects[i];
    if (!(r.Width() > 0) || !r.Intersect(clip)) continue;
    Pieces pieces;
    Uncovered(*this, r, true, pieces);
    for (UINTN k = 0; k < pieces.Count; ++k) {
      gfx::Rect piece = pieces.Rects[k];
      piece.Offset((float)-dx, (float)-dy);
      area.AddRect(piece);
    }
  }
  if (area.IsEmpty()) return;
  const INT32 x = absoluteX_ - dx, y = absoluteY_ - dy;
  const gfx::Rect layers = canvas.GetLayerBounds();
  canvas.Save();
  canvas.ClipPath(area, false);
  canvas.Translate((float)x, (float)y);
  // A blur sees the view's bounds, as it would in a surface of the view's size.
  canvas.SetLayerBounds(gfx::Rect::FromXYWH((float)x, (float)y, (float)width_, (float)height_));
  DrawContent(canvas);
  canvas.SetLayerBounds(layers);
  canvas.Restore();
}

CView *CView::HitTest(INT32 x, INT32 y, BOOLEAN targetsOnly) {
  if (!visible_) return nullptr;
  if (!clip_ || Contains(x, y)) {
    for (CView *child = lastChild_; child != nullptr; child = child->previousSibling_) {
      CView *hit = child->HitTest(x, y, targetsOnly);
      if (hit == nullptr) continue;
      if (!targetsOnly || hit->pointerTarget_) return hit;
    }
  }
  return Contains(x, y) ? this : nullptr;
}

CView *CView::FindFocusableForward(CView *start) { return Search(start, kForward, 0); }
CView *CView::FindFocusableBackward(CView *start) { return Search(start, kBackward, 0); }

}  // namespace vexo::toolkit
