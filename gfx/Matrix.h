// 2D affine matrix: x' = sx*x + kx*y + tx, y' = ky*x + sy*y + ty. Rotations are in degrees,
// positive turning clockwise on the y-down screen. The arithmetic is cairo's (cairo_matrix_*).
#pragma once

#include "gfx/Geometry.h"

namespace vexo::gfx {

class Matrix {
 public:
  float sx = 1, kx = 0, tx = 0;
  float ky = 0, sy = 1, ty = 0;

  static Matrix Identity() { return {}; }
  static Matrix Translate(float dx, float dy);
  static Matrix Scale(float x, float y);
  static Matrix Rotate(float degrees);
  static Matrix Rotate(float degrees, float px, float py);

  Matrix &SetRotate(float degrees, float px, float py) { return *this = Rotate(degrees, px, py); }
  // this := this x other (other is applied to points first).
  Matrix &PreConcat(const Matrix &other);
  // this := other x this (other is applied after this).
  Matrix &PostConcat(const Matrix &other);

  bool IsIdentity() const;
  bool IsTranslateOnly() const { return sx == 1 && sy == 1 && kx == 0 && ky == 0; }
  Point MapPoint(Point p) const;
  // Bounds of the four mapped corners.
  Rect MapRect(const Rect &r) const;
  bool Invert(Matrix *out) const;
};

Matrix operator*(const Matrix &a, const Matrix &b);

}  // namespace vexo::gfx
