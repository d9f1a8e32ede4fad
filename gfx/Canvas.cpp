#include "gfx/Canvas.h"

#include "gfx/CairoMatrix.h"
#include "gfx/PixelRows.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace vexo::gfx {

namespace {

constexpr cairo_operator_t kOperators[] = {
    CAIRO_OPERATOR_CLEAR,    CAIRO_OPERATOR_SOURCE,   CAIRO_OPERATOR_DEST,     CAIRO_OPERATOR_OVER,
    CAIRO_OPERATOR_DEST_OVER, CAIRO_OPERATOR_IN,      CAIRO_OPERATOR_DEST_IN,  CAIRO_OPERATOR_OUT,
    CAIRO_OPERATOR_DEST_OUT, CAIRO_OPERATOR_ATOP,     CAIRO_OPERATOR_DEST_ATOP, CAIRO_OPERATOR_XOR,
    CAIRO_OPERATOR_ADD,      CAIRO_OPERATOR_MULTIPLY, CAIRO_OPERATOR_SCREEN,   CAIRO_OPERATOR_OVERLAY,
    CAIRO_OPERATOR_DARKEN,   CAIRO_OPERATOR_LIGHTEN,
};
static_assert(std::size(kOperators) == (size_t)TransferMode::Lighten + 1);

cairo_operator_t ToCairo(TransferMode mode) { return kOperators[(size_t)mode]; }

Color Filtered(const Paint &p, Color c) {
  return p.GetColorFilter() ? p.GetColorFilter()->Apply(c) : c;
}

void SetColor(cairo_t *cr, Color c) {
  cairo_set_source_rgba(cr, ColorR(c) / 255.0, ColorG(c) / 255.0, ColorB(c) / 255.0, ColorA(c) / 255.0);
}

// The paint's source: its gradient (stops scaled by the paint's alpha) or its colour.
void SetSource(cairo_t *cr, const Paint &p) {
  const Gradient *g = p.GetShader().get();
  if (!g) {
    SetColor(cr, Filtered(p, p.GetColor()));
    return;
  }
  cairo_pattern_t *pat = g->Kind() == GradientKind::Linear
                             ? cairo_pattern_create_linear(g->Start().x, g->Start().y, g->End().x, g->End().y)
                             : cairo_pattern_create_radial(g->Start().x, g->Start().y, 0, g->Start().x,
                                                           g->Start().y, g->Radius());
  double alpha = p.GetAlpha() / 255.0;
  for (const GradientStop &s : g->Stops()) {
    Color c = Filtered(p, s.color);
    cairo_pattern_add_color_stop_rgba(pat, s.position, ColorR(c) / 255.0, ColorG(c) / 255.0, ColorB(c) / 255.0,
                                      ColorA(c) / 255.0 * alpha);
  }
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pat);
  cairo_pattern_destroy(pat);
}

void AppendPath(cairo_t *cr, const Path &path) {
  const std::vector<Point> &pts = path.Points();
  size_t i = 0;
  for (PathVerb v : path.Verbs()) {
    switch (v) {
      case PathVerb::Move: cairo_move_to(cr, pts[i].x, pts[i].y); i += 1; break;
      case PathVerb::Line: cairo_line_to(cr, pts[i].x, pts[i].y); i += 1; break;
      case PathVerb::Quad: {
        double x0, y0;
        cairo_get_current_point(cr, &x0, &y0);
        const Point &c = pts[i], &e = pts[i + 1];
        cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), e.x + 2.0 / 3 * (c.x - e.x),
                       e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
        i += 2;
        break;
      }
      case PathVerb::Cubic:
        cairo_curve_to(cr, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
        i += 3;
        break;
      case PathVerb::Close: cairo_close_path(cr); break;
    }
  }
  cairo_set_fill_rule(cr, path.GetFillRule() == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

// Strokes the current path: a hairline is one device pixel wide under any matrix.
void StrokeCurrent(cairo_t *cr, const Paint &p, bool preserve) {
  if (p.GetStrokeWidth() == 0) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, 1.0);
    preserve ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
    cairo_restore(cr);
    return;
  }
  cairo_set_line_width(cr, p.GetStrokeWidth());
  preserve ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
}

void PaintCurrent(cairo_t *cr, const Paint &p) {
  switch (p.GetStyle()) {
    case PaintStyle::Fill: cairo_fill(cr); break;
    case PaintStyle::Stroke: StrokeCurrent(cr, p, false); break;
    case PaintStyle::StrokeAndFill:
      cairo_fill_preserve(cr);
      StrokeCurrent(cr, p, false);
      break;
  }
}

// A cairo view of a bitmap's pixels (read only by the callers that draw from it).
cairo_surface_t *SurfaceOf(const Bitmap &b) {
  return cairo_image_surface_create_for_data((unsigned char *)b.Pixels(), CAIRO_FORMAT_ARGB32, b.Width(),
                                             b.Height(), (int)b.RowBytes());
}

}  // namespace

struct Canvas::Impl {
  cairo_surface_t *surface = nullptr;
  cairo_t *cr = nullptr;
  int width = 0;
  int height = 0;
  int saveCount = 1;
  Rect layerBounds;  // see SetLayerBounds
  Rect drawn;        // see GetDrawnBounds
  std::vector<cairo_glyph_t> glyphs;  // the run of the last DrawText, kept for its capacity
  PixelBlock target;                   // the target's pixels, for draws done without cairo
  // The clip when it is known to be one whole-pixel device rectangle (then the plain-pixel
  // draws may run), and the same for each Save.
  struct PixelClip {
    Rect device;
    bool isRect = false;
  };
  PixelClip clip;
  std::vector<PixelClip> savedClips;

  ~Impl() { Release(); }
  void Release() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
    width = height = 0;
    saveCount = 1;
    layerBounds = {};
    drawn = {};
    target = {};
    clip = {};
    savedClips.clear();
  }

  // The whole-pixel device rectangle of a user rectangle under a matrix that only moves by
  // whole pixels, clipped to the clip; false when the draw needs cairo (a scaling or rotating
  // matrix, a fractional edge or a clip of another shape). The result may be empty.
  bool PixelArea(const Rect &user, int *x, int *y, int *w, int *h) const {
    if (!clip.isRect || user.left > user.right || user.top > user.bottom) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
    const double l = user.left + m.x0, t = user.top + m.y0, r = user.right + m.x0, b = user.bottom + m.y0;
    if (l != std::floor(l) || t != std::floor(t) || r != std::floor(r) || b != std::floor(b)) return false;
    const double cl = std::max(l, (double)clip.device.left), ct = std::max(t, (double)clip.device.top);
    const double cr_ = std::min(r, (double)clip.device.right), cb = std::min(b, (double)clip.device.bottom);
    *x = (int)cl;
    *y = (int)ct;
    *w = cr_ > cl ? (int)(cr_ - cl) : 0;
    *h = cb > ct ? (int)(cb - ct) : 0;
    return true;
  }

  // A solid fill of the rectangle (of the whole clip when null) done on the pixels: an opaque
  // colour with Src or SrcOver, or transparent with Src, where the area is whole pixels.
  bool FillPixels(const Paint &p, const Rect *r) {
    if (p.GetShader() || p.GetMaskFilter() || !target.pixels) return false;
    const TransferMode mode = p.GetTransferMode();
    if (mode != TransferMode::Src && mode != TransferMode::SrcOver) return false;
    const Color c = Filtered(p, p.GetColor());
    uint32_t pixel;
    if (ColorA(c) == 255) pixel = c;
    else if (ColorA(c) == 0 && mode == TransferMode::Src) pixel = 0;
    else return false;
    int x, y, w, h;
    if (r) {
      if (!PixelArea(*r, &x, &y, &w, &h)) return false;
      Touch(DeviceBounds(*r, 1));
    } else {
      if (!clip.isRect) return false;
      Rect a = clip.device;
      if (!a.Intersect({0, 0, (float)width, (float)height})) a = {};
      x = (int)a.left, y = (int)a.top, w = (int)a.Width(), h = (int)a.Height();
      Touch(layerBounds);
    }
    if (w > 0 && h > 0) FillPixelRows(At(x, y), w, h, pixel);
    return true;
  }

  // An unscaled draw of whole pixels of a bitmap (inside it) at whole-pixel offsets, opaque
  // paint without filters, Src (or SrcOver of an opaque bitmap): copied on the pixels.
  bool BlitPixels(const Bitmap &bitmap, const Rect &s, const Rect &dst, const Paint &p) {
    if (p.GetMaskFilter() || p.GetColorFilter() || p.GetAlpha() != 255 || !target.pixels) return false;
    const TransferMode mode = p.GetTransferMode();
    // Source-over of pixels that may be translucent stays with cairo, whose blend is vectorised.
    if (mode != TransferMode::Src && !(mode == TransferMode::SrcOver && bitmap.IsOpaque())) return false;
    if (bitmap.Pixels() == target.pixels || bitmap.RowBytes() % 4 != 0) return false;
    if (s.Width() != dst.Width() || s.Height() != dst.Height()) return false;
    if (s.left != std::floor(s.left) || s.top != std::floor(s.top) || s.left < 0 || s.top < 0 ||
        s.right > (float)bitmap.Width() || s.bottom > (float)bitmap.Height())
      return false;
    int x, y, w, h;
    if (!PixelArea(dst, &x, &y, &w, &h)) return false;
    Touch(DeviceBounds(dst, 1));
    if (w <= 0 || h <= 0) return true;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The source pixel under device (x, y).
    const int sx = (int)s.left + x - (int)(dst.left + m.x0), sy = (int)s.top + y - (int)(dst.top + m.y0);
    const size_t stride = bitmap.RowBytes() / 4;
    const uint32_t *src = bitmap.Pixels() + stride * (size_t)sy + sx;
    CopyPixelRows(At(x, y), src, stride, w, h);
    return true;
  }

  PixelBlock At(int x, int y) const { return {target.pixels + target.stride * (size_t)y + x, target.stride}; }

  // Widens the drawn bounds by a device rectangle a draw can touch (inside the target).
  void Touch(Rect device) {
    if (!device.Intersect({0, 0, (float)width, (float)height})) return;
    device = device.RoundOut();
    if (drawn.IsEmpty()) drawn = device;
    else drawn.Join(device);
  }

  // Device rectangle that a draw of the user-space bounds (grown by pad) can touch.
  Rect DeviceBounds(const Rect &user, float pad) const {
    Rect r = user;
    r.Inset(-pad, -pad);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return FromCairo(m).MapRect(r);
  }

  // Runs one draw with the paint's state; with a blur mask filter the draw goes through a
  // layer that is blurred and then composited with the paint's transfer mode. Device is what
  // the draw can touch without a blur.
  void Render(const Paint &p, Rect device, const std::function<void(cairo_t *)> &draw) {
    if (!cr) return;
    cairo_surface_mark_dirty(surface);
    cairo_antialias_t aa = p.IsAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
    if (!p.GetMaskFilter()) {
      Touch(device);
      cairo_save(cr);
      cairo_set_antialias(cr, aa);
      cairo_set_operator(cr, ToCairo(p.GetTransferMode()));
      SetSource(cr, p);
      draw(cr);
      cairo_restore(cr);
      cairo_surface_flush(surface);
      return;
    }
    const BlurMaskFilter &blur = *p.GetMaskFilter();
    device.Inset(-(float)blur.Margin(), -(float)blur.Margin());
    device = device.RoundOut();
    if (!device.Intersect(layerBounds)) return;
    int x0 = (int)device.left, y0 = (int)device.top;
    int w = (int)device.Width(), h = (int)device.Height();
    Touch(device);
    cairo_surface_t *layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(layer);
      return;
    }
    cairo_surface_set_device_offset(layer, -x0, -y0);
    cairo_t *lc = cairo_create(layer);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(lc, &m);
    cairo_set_antialias(lc, aa);
    SetSource(lc, p);
    draw(lc);
    cairo_destroy(lc);
    cairo_surface_flush(layer);
    ApplyBlur((uint32_t *)cairo_image_surface_get_data(layer), w, h,
              (size_t)cairo_image_surface_get_stride(layer) / 4, blur);
    cairo_surface_mark_dirty(layer);
    cairo_surface_set_device_offset(layer, 0, 0);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, ToCairo(p.GetTransferMode()));
    cairo_set_source_surface(cr, layer, x0, y0);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(layer);
    cairo_surface_flush(surface);
  }

  float StrokePad(const Paint &p) const {
    if (p.GetStyle() == PaintStyle::Fill) return 1;
    return (p.GetStrokeWidth() == 0 ? 1 : p.GetStrokeWidth()) / 2 + 2;
  }

  // How far a path's pixels can reach past its bounds: a mitred join reaches up to the miter
  // limit times half the width (cairo's limit is 10), and antialiasing one pixel more.
  float InkPad(const Paint &p) const {
    if (p.GetStyle() == PaintStyle::Fill) return 1;
    const float width = p.GetStrokeWidth() == 0 ? 1 : p.GetStrokeWidth();
    return (float)cairo_get_miter_limit(cr) * width / 2 + 2;
  }
};

Canvas::Canvas() : impl_(std::make_unique<Impl>()) {}
Canvas::Canvas(Bitmap &target) : Canvas() { SetTarget(target); }
Canvas::~Canvas() = default;

bool Canvas::SetTarget(Bitmap &target) {
  impl_->Release();
  if (target.IsNull()) return false;
  cairo_surface_t *s = SurfaceOf(target);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  impl_->surface = s;
  impl_->cr = cairo_create(s);
  impl_->width = target.Width();
  impl_->height = target.Height();
  impl_->drawn = {};
  impl_->layerBounds = {0, 0, (float)target.Width(), (float)target.Height()};
  if (target.RowBytes() % 4 == 0) {
    impl_->target = {target.Pixels(), target.RowBytes() / 4};
    impl_->clip = {impl_->layerBounds, true};
  }
  return true;
}

bool Canvas::HasTarget() const { return impl_->cr != nullptr; }
int Canvas::Width() const { return impl_->width; }
int Canvas::Height() const { return impl_->height; }

int Canvas::Save() {
  if (impl_->cr) {
    cairo_save(impl_->cr);
    impl_->savedClips.push_back(impl_->clip);
  }
  return impl_->saveCount++;
}

void Canvas::Restore() {
  if (impl_->saveCount <= 1) return;
  if (impl_->cr) {
    cairo_restore(impl_->cr);
    if (!impl_->savedClips.empty()) {
      impl_->clip = impl_->savedClips.back();
      impl_->savedClips.pop_back();
    }
  }
  --impl_->saveCount;
}

int Canvas::GetSaveCount() const { return impl_->saveCount; }

void Canvas::RestoreToCount(int count) {
  while (impl_->saveCount > std::max(count, 1)) Restore();
}

void Canvas::Translate(float dx, float dy) { Concat(Matrix::Translate(dx, dy)); }
void Canvas::Scale(float sx, float sy) { Concat(Matrix::Scale(sx, sy)); }
void Canvas::Rotate(float degrees) { Concat(Matrix::Rotate(degrees)); }
void Canvas::Rotate(float degrees, float px, float py) { Concat(Matrix::Rotate(degrees, px, py)); }

void Canvas::Concat(const Matrix &m) {
  if (!impl_->cr) return;
  cairo_matrix_t c = ToCairo(m);
  cairo_transform(impl_->cr, &c);
}

void Canvas::SetMatrix(const Matrix &m) {
  if (!impl_->cr) return;
  cairo_matrix_t c = ToCairo(m);
  cairo_set_matrix(impl_->cr, &c);
}

Matrix Canvas::GetMatrix() const {
  if (!impl_->cr) return {};
  cairo_matrix_t c;
  cairo_get_matrix(impl_->cr, &c);
  return FromCairo(c);
}

void Canvas::ClipRect(const Rect &r, bool antiAlias) {
  if (!impl_->cr) return;
  Path p;
  p.AddRect(r);
  Impl::PixelClip kept = impl_->clip;
  int x, y, w, h;
  const bool whole = impl_->PixelArea(r, &x, &y, &w, &h);
  ClipPath(p, antiAlias);
  if (whole) impl_->clip = {Rect::FromXYWH((float)x, (float)y, (float)w, (float)h), true};
  else impl_->clip = {kept.device, false};
}

void Canvas::ClipPath(const Path &path, bool antiAlias) {
  cairo_t *cr = impl_->cr;
  if (!cr) return;
  // The clip keeps the anti-alias mode that is current when it is made.
  cairo_antialias_t old = cairo_get_antialias(cr);
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_new_path(cr);
  AppendPath(cr, path);
  cairo_clip(cr);
  cairo_set_antialias(cr, old);
  impl_->clip.isRect = false;
}

Rect Canvas::GetClipBounds() const {
  cairo_t *cr = impl_->cr;
  if (!cr) return {};
  cairo_save(cr);
  cairo_identity_matrix(cr);
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  cairo_restore(cr);
  return {(float)x0, (float)y0, (float)x1, (float)y1};
}

Rect Canvas::GetLayerBounds() const { return impl_->layerBounds; }
Rect Canvas::GetDrawnBounds() const { return impl_->drawn; }
void Canvas::ResetDrawnBounds() { impl_->drawn = {}; }
void Canvas::SetLayerBounds(const Rect &device) { impl_->layerBounds = device; }

void Canvas::Clear(Color color) { DrawColor(color, TransferMode::Src); }

void Canvas::DrawColor(Color color, TransferMode mode) {
  Paint p;
  p.SetColor(color);
  p.SetTransferMode(mode);
  DrawPaint(p);
}

void Canvas::DrawPaint(const Paint &paint) {
  if (!impl_->cr) return;
  if (impl_->FillPixels(paint, nullptr)) return;
  impl_->Render(paint, impl_->layerBounds, [](cairo_t *cr) { cairo_paint(cr); });
}

void Canvas::DrawPath(const Path &path, const Paint &paint) {
  if (!impl_->cr || path.IsEmpty()) return;
  const float pad = paint.GetMaskFilter() ? impl_->StrokePad(paint) : impl_->InkPad(paint);
  impl_->Render(paint, impl_->DeviceBounds(path.Bounds(), pad), [&](cairo_t *cr) {
    cairo_new_path(cr);
    AppendPath(cr, path);
    PaintCurrent(cr, paint);
  });
}

void Canvas::DrawRect(const Rect &r, const Paint &paint) {
  if (!impl_->cr) return;
  if (paint.GetStyle() == PaintStyle::Fill && impl_->FillPixels(paint, &r)) return;
  DrawPath(Path().AddRect(r), paint);
}

void Canvas::DrawRoundRect(const Rect &r, float rx, float ry, const Paint &paint) {
  DrawPath(Path().AddRoundRect(r, rx, ry), paint);
}

void Canvas::DrawOval(const Rect &r, const Paint &paint) { DrawPath(Path().AddOval(r), paint); }

void Canvas::DrawCircle(float cx, float cy, float radius, const Paint &paint) {
  DrawPath(Path().AddCircle(cx, cy, radius), paint);
}

void Canvas::DrawLine(float x0, float y0, float x1, float y1, const Paint &paint) {
  Point pts[2] = {{x0, y0}, {x1, y1}};
  DrawPoints(PointMode::Lines, pts, 2, paint);
}

void Canvas::DrawPoints(PointMode mode, const Point *points, size_t count, const Paint &paint) {
  if (!impl_->cr || !points || count == 0) return;
  Paint stroke = paint;
  stroke.SetStyle(PaintStyle::Stroke);
  Path path;
  switch (mode) {
    case PointMode::Points: {
      Paint fill = paint;
      fill.SetStyle(PaintStyle::Fill);
      float half = std::max(paint.GetStrokeWidth(), 1.0f) / 2;
      for (size_t i = 0; i < count; ++i)
        path.AddRect({points[i].x - half, points[i].y - half, points[i].x + half, points[i].y + half});
      DrawPath(path, fill);
      return;
    }
    case PointMode::Lines:
      for (size_t i = 0; i + 1 < count; i += 2) path.MoveTo(points[i].x, points[i].y).LineTo(points[i + 1].x, points[i + 1].y);
      break;
    case PointMode::Polygon: path.AddPolyline(points, count, false); break;
  }
  if (!path.IsEmpty()) DrawPath(path, stroke);
}

void Canvas::DrawBitmap(const Bitmap &bitmap, float x, float y, const Paint *paint) {
  DrawBitmapRect(bitmap, nullptr, Rect::FromXYWH(x, y, (float)bitmap.Width(), (float)bitmap.Height()), paint);
}

void Canvas::DrawBitmapRect(const Bitmap &bitmap, const Rect *src, const Rect &dst, const Paint *paint) {
  if (!impl_->cr || bitmap.IsNull() || dst.IsEmpty()) return;
  Rect s = src ? *src : Rect{0, 0, (float)bitmap.Width(), (float)bitmap.Height()};
  if (s.IsEmpty()) return;
  Paint p = paint ? *paint : Paint();
  if (!paint) p.SetColor(0xFF000000);
  if (impl_->BlitPixels(bitmap, s, dst, p)) return;
  // A colour filter works on a filtered copy of the pixels.
  Bitmap filtered;
  const Bitmap *source = &bitmap;
  if (p.GetColorFilter()) {
    filtered = bitmap;
    ApplyColorMatrix(filtered.Pixels(), filtered.Width(), filtered.Height(), filtered.RowBytes() / 4, *p.GetColorFilter());
    source = &filtered;
  }
  cairo_surface_t *image = SurfaceOf(*source);
  double alpha = p.GetAlpha() / 255.0;
  bool smooth = p.IsFilterBitmap();
  impl_->Render(p, impl_->DeviceBounds(dst, 1), [&](cairo_t *cr) {
    cairo_pattern_t *pat = cairo_pattern_create_for_surface(image);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, s.left, s.top);
    cairo_matrix_scale(&m, s.Width() / dst.Width(), s.Height() / dst.Height());
    cairo_matrix_translate(&m, -dst.left, -dst.top);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_filter(pat, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
    cairo_new_path(cr);
    cairo_rectangle(cr, dst.left, dst.top, dst.Width(), dst.Height());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
  });
  cairo_surface_destroy(image);
}

// Glyphs go to cairo as one run through the cache's scaled font; cairo renders each glyph's
// mask once per size and keeps it. Positions are whole pixels: the pen in 16.16 plus the
// automatic kerning step, rounded, on the rounded baseline.
void Canvas::DrawText(const char16_t *text, size_t length, float x, float y, const Paint &paint) {
  if (!impl_->cr || !text || length == 0) return;
  GlyphCache *cache = paint.AttachGlyphCache();
  if (!cache) return;
  auto *font = (cairo_scaled_font_t *)cache->ScaledFont();
  if (!font) return;
  float width = paint.MeasureText(text, length);
  if (paint.GetTextAlign() == TextAlign::Center) x -= width / 2;
  if (paint.GetTextAlign() == TextAlign::Right) x -= width;
  std::vector<cairo_glyph_t> &glyphs = impl_->glyphs;
  glyphs.clear();
  int64_t pen = (int64_t)std::lround(x * 65536.0f);
  int32_t previousRsb = 0;
  const double baseline = (double)std::lround(y);
  for (size_t i = 0; i < length;) {
    const Glyph &g = cache->Get(NextCodePoint(text, length, &i));
    pen += (int64_t)AutoKernStep(previousRsb, g.lsbDelta) << 16;
    previousRsb = g.rsbDelta;
    glyphs.push_back({g.index, (double)((pen + 0x8000) >> 16), baseline});
    pen += g.advance;
  }
  if (glyphs.empty()) return;
  // The run's ink (the glyph outlines' boxes at their positions, measured from the first
  // glyph's), widened by two pixels for antialiasing and hinting, is all the draw can touch:
  // a run of blanks touches nothing.
  cairo_text_extents_t ink;
  cairo_scaled_font_glyph_extents(font, glyphs.data(), (int)glyphs.size(), &ink);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return;
  if (!(ink.width > 0 && ink.height > 0)) return;
  const double left = glyphs[0].x + ink.x_bearing, top = glyphs[0].y + ink.y_bearing;
  const Rect bounds{(float)left, (float)top, (float)(left + ink.width), (float)(top + ink.height)};
  impl_->Render(paint, impl_->DeviceBounds(bounds, 2), [&](cairo_t *cr) {
    cairo_set_scaled_font(cr, font);
    cairo_show_glyphs(cr, glyphs.data(), (int)glyphs.size());
  });
}

}  // namespace vexo::gfx
