#include "toolkit/view/LinePainter.h"

#include "gfx/Gradient.h"

#include <cmath>

#include <new>

namespace vexo::toolkit {

RefPtr<CLinePainter> CLinePainter::Make(CView *parent, UINT32 style, BOOLEAN vertical) {
  CLinePainter *painter = new (std::nothrow) CLinePainter();
  if (painter == nullptr) return nullptr;
  painter->style_ = style;
  painter->vertical_ = vertical;
  painter->CreateView(parent);
  return RefPtr<CLinePainter>::Adopt(painter);
}

namespace {

// A band of the given thickness centred on mid, its edges rounded to whole pixels (half up),
// as a stroked line of that width covers pixels: a band of 1 at 0 is pixel row 0.
void Band(float mid, float thickness, float *start, float *end) {
  *start = std::floor(mid - thickness / 2 + 0.5f);
  *end = std::floor(mid + thickness / 2 + 0.5f);
}

}  // namespace

void CLinePainter::Draw(gfx::Canvas &canvas) {
  const CView *view = GetView();
  if (view == nullptr) return;
  const INT32 w = view->GetWidth(), h = view->GetHeight();
  const gfx::Color color = view->GetForegroundColor();
  gfx::Paint paint;
  paint.SetColor(color);
  if (style_ == 0) {  // a one-pixel line along the far edge
    canvas.DrawRect(vertical_ ? gfx::Rect::FromXYWH((float)(w - 1), 0, 1, (float)h)
                              : gfx::Rect::FromXYWH(0, (float)(h - 1), (float)w, 1),
                    paint);
    return;
  }
  // The fades: centre, radius and the colour at the radius.
  gfx::Point centre;
  float radius = 0;
  gfx::Color outer = 0;
  switch (style_) {
    case 1: break;
    case 4: centre = {(float)w, (float)(h / 2)}, radius = (float)w; break;
    case 5: centre = {0, (float)(h / 2)}, radius = (float)w, outer = gfx::ColorWithAlpha(color, 0); break;
    case 6: centre = {(float)(w / 2), (float)(h / 2)}, radius = (float)(w / 2); break;
    default: return;
  }
  if (radius > 0) paint.SetShader(gfx::Gradient::MakeRadial(centre, radius, {{0, color}, {1, outer}}));
  // The bar: a line through the middle as wide as the view is thick.
  gfx::Rect bar;
  if (vertical_) {
    Band((float)(w / 2), (float)w, &bar.left, &bar.right);
    bar.top = 0;
    bar.bottom = (float)h;
  } else {
    Band((float)(h / 2), (float)h, &bar.top, &bar.bottom);
    bar.left = 0;
    bar.right = (float)w;
  }
  canvas.DrawRect(bar, paint);
}

}  // namespace vexo::toolkit
