// The session's tooltip: a hidden white box under the screen view with a text widget inside,
// kept 3 pixels inside the box; SetText makes the text as wide as the text (at most 300 px,
// wrapped beyond) and sizes the box to it. Page code positions, shows, hides, raises and sends
// back its view.
#pragma once

#include "toolkit/text/TextWidget.h"
#include "toolkit/view/Widget.h"

#include <memory>

namespace vexo::toolkit {

class CTooltipBox : public CWidget {
 public:
  static constexpr ClassIdentity kClass{"CTooltipBox"};
  const ClassIdentity *Identity() const override { return &kClass; }

  static constexpr INT32 kInset = 3;
  static constexpr INT32 kTextWidth = 300;

  // Count 2: the creator's reference is returned.
  static RefPtr<CTooltipBox> Make(CView *parent);

  // Copies the text, shows it and sets the box to the text view's size plus the insets.
  EFI_STATUS SetText(const CHAR16 *Text);
  CTextWidget *GetTextWidget() const { return text_.Get(); }

  void OnXChanged() override { KeepTextInside(FALSE); }
  void OnYChanged() override { KeepTextInside(FALSE); }
  void OnWidthChanged() override { KeepTextInside(TRUE); }
  void OnHeightChanged() override { KeepTextInside(FALSE); }

 private:
  CTooltipBox() = default;
  ~CTooltipBox() override = default;
  // The text view at (3, 3); with Width, as wide as the box less the insets.
  void KeepTextInside(BOOLEAN Width);

  RefPtr<CTextWidget> text_;
  std::unique_ptr<CHAR16[]> copy_;
};

// The pointer cursor: a plain widget whose 32 x 32 view shows the arrow of the driver's image
// package, drawn at the view's size. Count 2: the creator's reference is returned.
RefPtr<CWidget> CreateCursorWidget(CView *parent);

}  // namespace vexo::toolkit
