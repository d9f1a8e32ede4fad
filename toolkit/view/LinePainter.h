// The separator item's painter: a line in the view's foreground colour. Styles: 0 a hairline
// at the far edge; 1 a solid bar filling the view; 4, 5, 6 that bar fading out to the left, to
// the right, and towards both ends (a radial gradient); any other style draws nothing.
#pragma once

#include "toolkit/view/Widget.h"

namespace vexo::toolkit {

class CLinePainter : public CWidget {
 public:
  static constexpr ClassIdentity kClass{"CLinePainter"};
  const ClassIdentity *Identity() const override { return &kClass; }

  static RefPtr<CLinePainter> Make(CView *parent, UINT32 style = 1, BOOLEAN vertical = FALSE);

  UINT32 GetStyle() const { return style_; }
  void SetStyle(UINT32 style) { style_ = style; }
  BOOLEAN IsVertical() const { return vertical_; }
  void SetVertical(BOOLEAN vertical) { vertical_ = vertical; }

  void Draw(gfx::Canvas &canvas) override;

 private:
  CLinePainter() = default;
  UINT32 style_ = 1;
  BOOLEAN vertical_ = FALSE;
};

}  // namespace vexo::toolkit
