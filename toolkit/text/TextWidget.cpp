/*
 * Keeps a copy of a string, sizes the view to it and draws it, all through one paint and one
 * layout object. SetText stores the text, hands it to the layout and fits the view; Draw prepares
 * the paint and layout again from the public fields, so a changed field shows at the next draw but
 * resizes the view only through FitToText. Both overwrite the layout's rectangle and spacing, so
 * neither relies on what the other left there.
 */
#include "toolkit/text/TextWidget.h"

#include "lib/Utf16.h"
#include "toolkit/text/GuiFonts.h"
#include "toolkit/text/TextMeasure.h"

#include <cstring>
#include <new>

namespace vexo::toolkit {

CTextWidget::CTextWidget() {
  paint_.SetTextSize(12);
  paint_.SetColor(0xFF000000);
}

RefPtr<CTextWidget> CTextWidget::Make(CView *parent) {
  CTextWidget *widget = new (std::nothrow) CTextWidget();
  if (widget == nullptr) return nullptr;
  widget->CreateView(parent);
  if (CView *view = widget->GetView()) view->SetHasContent(TRUE);
  return RefPtr<CTextWidget>::Adopt(widget);
}

void CTextWidget::SetFontGuid(const EFI_GUID *Guid) {
  hasFontGuid_ = Guid != nullptr;
  fontGuid_ = Guid != nullptr ? *Guid : EFI_GUID{};
}

UINT8 CTextWidget::WrapModeFromFlags() const {
  if (MultiLine) return WordWrap ? kWrapWords : kWrapChars;
  return WordWrap ? kWrapOneLineWord : kWrapOneLineChar;
}

void CTextWidget::PreparePaint(gfx::Paint &paint) const {
  // At 0 or below the paint keeps its size: the constructor's 12, or the last positive size
  // applied.
  if (FontSize > 0) paint.SetTextSize((float)FontSize);
  paint.SetTypeface(ChooseGuiTypeface(GetFontGuid()));
  paint.SetAntiAlias(true);
}

EFI_STATUS CTextWidget::SetText(const CHAR16 *Text) {
  const UINTN length = StrLen16(Text);
  if (length == 0 && length_ == 0) return EFI_SUCCESS;
  // Allocated and filled before the old buffer goes, so a failure changes nothing and Text may
  // even point into the widget's own text.
  std::unique_ptr<CHAR16[]> copy(new (std::nothrow) CHAR16[length + 1]);
  if (!copy) return EFI_OUT_OF_RESOURCES;
  if (length > 0) std::memcpy(copy.get(), Text, length * sizeof(CHAR16));
  copy[length] = 0;
  text_ = std::move(copy);
  length_ = length;
  PreparePaint(paint_);
  // A failure here is only returned at the end: the new text is already stored, and the view is
  // still fitted and repainted.
  const EFI_STATUS status = layout_.SetText(text_.get(), length_, &paint_);
  FitToText();
  if (CView *view = GetView()) view->InvalidateContent();
  return status;
}

INT32 CTextWidget::MeasureWholeText() const { return MeasureTextWidth(text_.get(), text_.get() + length_, paint_); }

void CTextWidget::FitToText() {
  CView *view = GetView();
  if (view == nullptr) return;
  PreparePaint(paint_);
  const INT32 shadow = view->HasFrameShadow() ? 2 * ShadowSize : 0;
  const INT32 measured = MeasureWholeText();
  // With 100 measured, margins of 5, no inset and a shadow of 4 this is 100 + 10 + 8 = 118.
  const INT32 fittedWidth = measured + 2 * HorizontalMargin - RightInset + shadow;
  if (!view->IsAutoSize() && !view->IsAutoHeight()) {
    if (view->IsAutoWidth()) view->SetWidth(fittedWidth);
    return;
  }
  // Auto size keeps the layout's wrap mode (the last draw's); auto height takes the flags'.
  if (!view->IsAutoSize()) layout_.WrapMode = WrapModeFromFlags();
  layout_.SpacingFactor = LineSpacingFactor;
  layout_.SpacingExtra = LineSpacingExtra;
  const CView *parent = view->GetParent();
  const float left = (float)(LeftIndent + HorizontalMargin), top = (float)VerticalMargin;
  // An auto-size view wraps against its parent's width, as its own width is a result of this call;
  // an auto-height view wraps against its own.
  const INT32 available = view->IsAutoSize() ? (parent != nullptr ? parent->GetWidth() : 0) - 2 * HorizontalMargin
                                             : view->GetWidth();
  const INT32 tall = view->IsAutoSize() && parent != nullptr ? parent->GetHeight() : view->GetHeight();
  layout_.Rect = {left, top, left + (float)(available - RightInset), top + (float)(tall - 2 * VerticalMargin)};
  view->SetHeight((INT32)layout_.GetTextHeight() + 2 * VerticalMargin + 4 + shadow);
  if (view->IsAutoSize()) view->SetWidth(fittedWidth);
}

// Draw has checked the view before calling. The unshifted rectangle goes into the layout first,
// because the height and line count are taken in it; the caller must store the returned one before
// drawing.
gfx::Rect CTextWidget::PlaceText(INT32 textWidth) {
  const CView *view = GetView();
  const INT32 width = view->GetWidth(), height = view->GetHeight();
  gfx::Rect rect;
  rect.left = (float)(LeftIndent + HorizontalMargin);
  rect.top = (float)VerticalMargin;
  rect.right = rect.left + (float)(width - 2 * HorizontalMargin - RightInset);
  rect.bottom = rect.top + (float)(height - 2 * VerticalMargin);
  layout_.Rect = rect;
  layout_.VerticalAlignment = 0;
  const float textHeight = layout_.GetTextHeight();
  // Only the top moves: text 20 high in a rectangle 40 high starts 10 lower, and text taller than
  // the rectangle starts above it.
  if (VerticalPlacement == 1) rect.top += (rect.Height() - textHeight) / 2;
  if (VerticalPlacement == 2) rect.top = rect.bottom - textHeight;
  // A text that fits on one line is placed in the view as a whole; a wider one is aligned
  // line by line inside the rectangle.
  gfx::TextAlign align = gfx::TextAlign::Left;
  const float rectWidth = rect.Width();
  // Both tests are needed: a short text with a newline is narrow enough but has two lines.
  if ((float)textWidth <= rectWidth && layout_.CountLines() <= 1) {
    // Centred on the whole view, not between the margins: a view 200 wide and text 50 wide give
    // 100 - 25 = 75.
    if (HorizontalAlignment == 1) rect.left = (float)(width / 2 - textWidth / 2);
    if (HorizontalAlignment == 2) rect.left = (float)(width - textWidth);
    rect.right = rect.left + rectWidth;
  } else if (HorizontalAlignment == 1) {
    align = gfx::TextAlign::Center;
  } else if (HorizontalAlignment == 2) {
    align = gfx::TextAlign::Right;
  }
  paint_.SetTextAlign(align);
  return rect;
}

void CTextWidget::Draw(gfx::Canvas &canvas) {
  CView *view = GetView();
  if (view == nullptr) return;
  PreparePaint(paint_);
  paint_.SetColor(view->GetForegroundColor());
  // Drops the blur that an earlier draw may have left in the paint.
  paint_.SetMaskFilter(std::nullopt);
  layout_.Paint = &paint_;
  layout_.WrapMode = WrapModeFromFlags();
  layout_.SpacingFactor = LineSpacingFactor;
  layout_.SpacingExtra = LineSpacingExtra;
  if (length_ == 0) {
    layout_.Draw(canvas);  // empties the line table
    if (!CaretVisible) return;
    const float x = (float)(LeftIndent + HorizontalMargin);
    const float y = (float)VerticalMargin - paint_.GetFontMetrics().ascent;
    canvas.DrawRect({x, y - CTextLayout::kCaretHeight, x + 1, y}, paint_);
    return;
  }
  const INT32 textWidth = MeasureWholeText();
  if (view->HasFrameShadow()) {
    // The shadow: the whole text blurred in one colour, moved right and down.
    gfx::Paint shadow = paint_;
    // The same number is the blur radius and the shift: a ShadowSize of 4 gives 2.
    const float offset = (float)(ShadowSize - 2);
    shadow.SetColor(ShadowColor);
    shadow.SetMaskFilter(gfx::BlurMaskFilter{gfx::BlurStyle::Normal, offset});
    gfx::Rect rect = PlaceText(textWidth);
    // PlaceText sets the alignment on paint_, after the shadow's copy was taken, so it is carried
    // over.
    shadow.SetTextAlign(paint_.GetTextAlign());
    rect.Offset(offset, offset);
    layout_.Rect = rect;
    layout_.Paint = &shadow;
    layout_.CaretVisible = FALSE;
    layout_.ColorSequences = FALSE;
    layout_.Draw(canvas);
    // The shadow paint dies with this block, so the layout must not keep pointing at it.
    layout_.Paint = &paint_;
    layout_.ColorSequences = TRUE;
  }
  if (Blur) {
    const INT32 style = view->GetBlurStyle();
    paint_.SetMaskFilter(gfx::BlurMaskFilter{
        style >= 0 && style <= 3 ? (gfx::BlurStyle)style : gfx::BlurStyle::Normal, (float)BlurRadius});
  }
  // Placed afresh, since the shadow pass left its shifted rectangle in the layout.
  textRect_ = PlaceText(textWidth);
  layout_.Rect = textRect_;
  layout_.CaretVisible = CaretVisible;
  layout_.CaretIndex = CaretIndex;
  layout_.Draw(canvas);
}

}  // namespace vexo::toolkit
