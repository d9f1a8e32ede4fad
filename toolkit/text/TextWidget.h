// The widget that draws every text of the graphical setup: a view's delegate with its own
// paint and text layout. It keeps a copy of its text, fits its view to the text by the view's
// auto size, auto height and auto width flags, and draws the text with an optional blurred
// shadow (the view's frame shadow flag), in the view's foreground colour, placed and aligned
// in the view. The other widgets set its fields directly, then call SetText.
#pragma once

#include <uefi/Guid.h>
#include <uefi/Uefi.h>

#include "gfx/Paint.h"
#include "toolkit/text/TextLayout.h"
#include "toolkit/view/Widget.h"

#include <memory>

namespace vexo::toolkit {

class CTextWidget : public CWidget {
 public:
  static constexpr ClassIdentity kClass{"CTextWidget"};
  const ClassIdentity *Identity() const override { return &kClass; }

  // The widget and its view under the parent (count 2: the creator's reference is returned).
  static RefPtr<CTextWidget> Make(CView *parent);

  // Copies the text, fits the view and marks it for repaint; nothing happens when the old and
  // the new text are both empty. A null text is empty. EFI_OUT_OF_RESOURCES keeps the old text.
  EFI_STATUS SetText(const CHAR16 *Text);
  const CHAR16 *GetText() const { return text_ ? text_.get() : u""; }
  UINTN GetTextLength() const { return length_; }
  void Draw(gfx::Canvas &canvas) override;
  // Fits the view to the text again by its flags (SetText does this), e.g. after a resize.
  void FitToText();
  // The whole text's width in the widget's paint (whole pixels).
  INT32 MeasureWholeText() const;

  // The font file whose typeface draws the text (copied); null: the first loaded font.
  void SetFontGuid(const EFI_GUID *Guid);
  const EFI_GUID *GetFontGuid() const { return hasFontGuid_ ? &fontGuid_ : nullptr; }
  // The wrap mode of the two line flags.
  UINT8 WrapModeFromFlags() const;
  const CTextLayout &GetLayout() const { return layout_; }
  CTextLayout &GetLayout() { return layout_; }
  const gfx::Paint &GetPaint() const { return paint_; }
  // The text rectangle of the last draw.
  const gfx::Rect &GetTextRect() const { return textRect_; }

  INT32 FontSize = 18;  // the paint's text size when above 0
  INT32 HorizontalMargin = 0;
  INT32 VerticalMargin = 0;
  BOOLEAN Blur = FALSE;
  INT32 BlurRadius = 0;
  INT32 VerticalPlacement = 1;    // 0 top, 1 middle, 2 bottom
  INT32 HorizontalAlignment = 0;  // 0 left, 1 centre, 2 right
  BOOLEAN MultiLine = TRUE;
  BOOLEAN WordWrap = TRUE;
  float LineSpacingFactor = 1.0f;
  float LineSpacingExtra = 4.0f;
  INT32 ShadowSize = 4;
  INT32 RightInset = 0;
  INT32 LeftIndent = 0;
  UINT32 ShadowColor = 0xFF000000;
  const CHAR16 *FamilyName = u"Helvetica";  // kept for the other widgets; the GUID chooses
  BOOLEAN CaretVisible = FALSE;
  UINT16 CaretIndex = 0;

 protected:
  // Classes built on a text widget call CreateView after this.
  CTextWidget();
  ~CTextWidget() override = default;

 private:

  // Size, typeface and anti-aliasing of fitting and drawing alike.
  void PreparePaint(gfx::Paint &paint) const;
  // The rectangle of one pass, placed and aligned; sets the layout's line alignment.
  gfx::Rect PlaceText(INT32 textWidth);

  std::unique_ptr<CHAR16[]> text_;
  UINTN length_ = 0;
  EFI_GUID fontGuid_{};
  BOOLEAN hasFontGuid_ = FALSE;
  gfx::Paint paint_;
  gfx::Rect textRect_{};
  CTextLayout layout_;
};

}  // namespace vexo::toolkit
