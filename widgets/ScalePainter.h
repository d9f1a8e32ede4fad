// What the scale gauge's dial drawing asks of a canvas: its state saved and restored, turns
// about a point, straight lines and label texts. The gauge draws through the canvas form; the
// interface lets the scale be drawn onto anything that takes these calls.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Canvas.h"
#include "gfx/Paint.h"

namespace vexo::widgets {

class CScalePainter {
 public:
  virtual ~CScalePainter() = default;
  virtual void Save() = 0;
  virtual void Restore() = 0;
  // Clockwise for positive degrees, about (px, py).
  virtual void Turn(float degrees, float px, float py) = 0;
  virtual void Line(float x0, float y0, float x1, float y1, float width, UINT32 color) = 0;
  virtual void Label(const CHAR16 *text, float x, float y, float size, UINT32 color) = 0;
};

// The painter over a canvas: anti-aliased strokes and texts in the default GUI typeface.
class CCanvasScalePainter final : public CScalePainter {
 public:
  explicit CCanvasScalePainter(gfx::Canvas &canvas);
  void Save() override { canvas_.Save(); }
  void Restore() override { canvas_.Restore(); }
  void Turn(float degrees, float px, float py) override { canvas_.Rotate(degrees, px, py); }
  void Line(float x0, float y0, float x1, float y1, float width, UINT32 color) override;
  void Label(const CHAR16 *text, float x, float y, float size, UINT32 color) override;

 private:
  gfx::Canvas &canvas_;
  gfx::Paint paint_;
};

}  // namespace vexo::widgets
