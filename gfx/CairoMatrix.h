// Between gfx::Matrix and cairo's matrix (xx, yx, xy, yy, x0, y0): used inside the graphics
// layer only, so the public headers need no cairo.
#pragma once

#include "gfx/Matrix.h"

#include <cairo.h>

namespace vexo::gfx {

inline cairo_matrix_t ToCairo(const Matrix &m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.sx, m.ky, m.kx, m.sy, m.tx, m.ty);
  return c;
}

inline Matrix FromCairo(const cairo_matrix_t &c) {
  Matrix m;
  m.sx = (float)c.xx;
  m.ky = (float)c.yx;
  m.kx = (float)c.xy;
  m.sy = (float)c.yy;
  m.tx = (float)c.x0;
  m.ty = (float)c.y0;
  return m;
}

}  // namespace vexo::gfx
