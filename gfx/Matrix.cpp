/*
 * Does affine arithmetic by converting to cairo's double-precision matrix, calling cairo and
 * converting back to floats. Composition goes through operator*, on which the pivot rotation and
 * both concatenations rest.
 */
#include "gfx/Matrix.h"

#include "gfx/CairoMatrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo::gfx {

Matrix Matrix::Translate(float dx, float dy) {
  cairo_matrix_t c;
  cairo_matrix_init_translate(&c, dx, dy);
  return FromCairo(c);
}

Matrix Matrix::Scale(float x, float y) {
  cairo_matrix_t c;
  cairo_matrix_init_scale(&c, x, y);
  return FromCairo(c);
}

Matrix Matrix::Rotate(float degrees) {
  cairo_matrix_t c;
  cairo_matrix_init_rotate(&c, degrees * std::numbers::pi / 180.0);
  Matrix m = FromCairo(c);
  // Exact values at the right angles keep mapped rectangles free of rounding noise.
  for (float *v : {&m.sx, &m.kx, &m.ky, &m.sy})
    if (std::fabs(*v) < 1e-6f) *v = 0;
  return m;
}

Matrix Matrix::Rotate(float degrees, float px, float py) {
  // The rightmost factor acts first: the pivot moves to the origin, the turn happens there, and
  // the pivot moves back, so (px, py) maps to itself.
  return Translate(px, py) * Rotate(degrees) * Translate(-px, -py);
}

// cairo's product applies its first operand first; a x b applies b first.
Matrix operator*(const Matrix &a, const Matrix &b) {
  cairo_matrix_t ca = ToCairo(a), cb = ToCairo(b), product;
  cairo_matrix_multiply(&product, &cb, &ca);
  return FromCairo(product);
}

Matrix &Matrix::PreConcat(const Matrix &other) { return *this = *this * other; }
Matrix &Matrix::PostConcat(const Matrix &other) { return *this = other * *this; }

bool Matrix::IsIdentity() const { return IsTranslateOnly() && tx == 0 && ty == 0; }

Point Matrix::MapPoint(Point p) const {
  cairo_matrix_t c = ToCairo(*this);
  double x = p.x, y = p.y;
  cairo_matrix_transform_point(&c, &x, &y);
  return {(float)x, (float)y};
}

// All four corners are needed because a turn can make any of them the extreme: (0, 0, 10, 20)
// turned by 90 degrees gives (-20, 0, 0, 10).
Rect Matrix::MapRect(const Rect &r) const {
  Point p[4] = {MapPoint({r.left, r.top}), MapPoint({r.right, r.top}), MapPoint({r.right, r.bottom}),
                MapPoint({r.left, r.bottom})};
  Rect out{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const Point &q : p) {
    out.left = std::min(out.left, q.x);
    out.top = std::min(out.top, q.y);
    out.right = std::max(out.right, q.x);
    out.bottom = std::max(out.bottom, q.y);
  }
  return out;
}

bool Matrix::Invert(Matrix *out) const {
  cairo_matrix_t c = ToCairo(*this);
  // The inversion works on a copy, so out stays untouched on failure and may point to this matrix.
  if (cairo_matrix_invert(&c) != CAIRO_STATUS_SUCCESS) return false;  // singular or not finite
  *out = FromCairo(c);
  return true;
}

}  // namespace vexo::gfx
