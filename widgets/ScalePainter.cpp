/*
 * Draws the scale's lines and labels with one shared paint, whose typeface and anti-aliasing are
 * set once while Line and Label set their own style, colour and size on each call.
 */
#include "widgets/ScalePainter.h"

#include "lib/Utf16.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::widgets {

CCanvasScalePainter::CCanvasScalePainter(gfx::Canvas &canvas) : canvas_(canvas) {
  paint_.SetAntiAlias(true);
  paint_.SetColor(0xFF000000);
  paint_.SetTextSize(12);
  paint_.SetTypeface(toolkit::ChooseGuiTypeface(nullptr));
}

void CCanvasScalePainter::Line(float x0, float y0, float x1, float y1, float width, UINT32 color) {
  paint_.SetStyle(gfx::PaintStyle::Stroke);
  paint_.SetStrokeWidth(width);
  paint_.SetColor(color);
  canvas_.DrawLine(x0, y0, x1, y1, paint_);
}

void CCanvasScalePainter::Label(const CHAR16 *text, float x, float y, float size, UINT32 color) {
  // An earlier Line leaves the paint in stroke style, which would draw the glyphs as outlines.
  paint_.SetStyle(gfx::PaintStyle::Fill);
  paint_.SetTextSize(size);
  paint_.SetColor(color);
  canvas_.DrawText(text, StrLen16(text), x, y, paint_);
}

}  // namespace vexo::widgets
