#include "gfx/Matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo::gfx {

Matrix Matrix::Translate(float dx, float dy) {
  Matrix m;
  m.tx = dx;
  m.ty = dy;
  return m;
}

Matrix Matrix::Scale(float x, float y) {
  Matrix m;
  m.sx = x;
  m.sy = y;
  return m;
}

Matrix Matrix::Rotate(float degrees) {
  double rad = degrees * std::numbers::pi / 180.0;
  float s = (float)std::sin(rad), c = (float)std::cos(rad);
  // Exact values at the right angles keep mapped rectangles free of rounding noise.
  if (std::fabs(s) < 1e-6f) s = 0;
  if (std::fabs(c) < 1e-6f) c = 0;
  Matrix m;
  m.sx = c;
  m.kx = -s;
  m.ky = s;
  m.sy = c;
  return m;
}

Matrix Matrix::Rotate(float degrees, float px, float py) {
  return Translate(px, py) * Rotate(degrees) * Translate(-px, -py);
}

Matrix operator*(const Matrix &a, const Matrix &b) {
  Matrix m;
  m.sx = a.sx * b.sx + a.kx * b.ky;
  m.kx = a.sx * b.kx + a.kx * b.sy;
  m.tx = a.sx * b.tx + a.kx * b.ty + a.tx;
  m.ky = a.ky * b.sx + a.sy * b.ky;
  m.sy = a.ky * b.kx + a.sy * b.sy;
  m.ty = a.ky * b.tx + a.sy * b.ty + a.ty;
  return m;
}

Matrix &Matrix::PreConcat(const Matrix &other) { return *this = *this * other; }
Matrix &Matrix::PostConcat(const Matrix &other) { return *this = other * *this; }

bool Matrix::IsIdentity() const { return IsTranslateOnly() && tx == 0 && ty == 0; }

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
  double det = (double)sx * sy - (double)kx * ky;
  if (det == 0 || !std::isfinite(det)) return false;
  Matrix m;
  m.sx = (float)(sy / det);
  m.kx = (float)(-kx / det);
  m.ky = (float)(-ky / det);
  m.sy = (float)(sx / det);
  m.tx = -(m.sx * tx + m.kx * ty);
  m.ty = -(m.ky * tx + m.sy * ty);
  *out = m;
  return true;
}

}  // namespace vexo::gfx
