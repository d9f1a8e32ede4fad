// CScaleGauge: construction, the dial and needle images, the value's angle and text, and the
// drawing of the tick ring with its labels.
#include "widgets/ScaleGauge.h"

#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "widgets/NumericLimits.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueFormat.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr INT32 kValueFontSize = 18;
constexpr UINT32 kValueColor = 0xFF404040;
constexpr INT32 kNeedlePivot = 100;  // the needles turn about this point of their own
// A fraction of the content size, used for both X and Y of the value text: a width of 150 puts it
// at X 85.
constexpr float kValueTextPlace = 0.57f;
constexpr INT32 kLabelGap = 20;
constexpr float kFullCircle = 360.0f;

// The record carries the float's bit pattern as an integer. Copying the bytes keeps the pattern,
// where a cast would convert the integer's numeric value.
float PropertyFloat(const PropertyRecord *record) {
  const UINT32 bits = PropertyU32(record);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

}  // namespace

RefPtr<CScaleGauge> CScaleGauge::Make(CView *parent) {
  CScaleGauge *gauge = new (std::nothrow) CScaleGauge();
  if (gauge == nullptr) return nullptr;
  gauge->Build(parent);
  return RefPtr<CScaleGauge>::Adopt(gauge);
}

void CScaleGauge::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  for (CView *&needle : needles_) {
    RefPtr<CView> view = CView::Make(contentView_);
    needle = view.Get();
  }
  RefPtr<CTextWidget> text = CTextWidget::Make(contentView_);
  // valueText_ is set only when the text has a view, so the other methods test the pointer alone
  // and then use GetView() directly.
  if (!text || text->GetView() == nullptr) return;
  valueText_ = text.Get();
  valueText_->FontSize = kValueFontSize;
  valueText_->HorizontalAlignment = 1;
  valueText_->GetView()->SetAutoSize(TRUE);
  valueText_->GetView()->SetForegroundColor(kValueColor);
  valueText_->SetText(u"0");
}

// Images.

void CScaleGauge::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 id = record->Id;
    // Each run of three ids maps to slots 0 to 2, so 515 is the file key of slot 1, the first
    // needle.
    if (id >= 514 && id <= 516) imageKeys_[id - 514] = {TRUE, PropertyKey(record)};
    if (id >= 559 && id <= 561) imagePackages_[id - 559] = {TRUE, PropertyKey(record)};
    if (id >= 562 && id <= 564) imageIds_[id - 562] = (UINT16)PropertyU32(record);
    if (id == 517) startAngle_ = PropertyFloat(record);
    if (id == 518) endAngle_ = PropertyFloat(record);
  }
  // Shown only after the whole list is read, because a package and its image id come in separate
  // records.
  for (UINTN slot = 0; slot < 3; ++slot) ShowImage(slot);
}

void CScaleGauge::ShowImage(UINTN slot) {
  CView *view = ImageView(slot);
  if (view == nullptr) return;
  if (imageKeys_[slot].Present) {
    view->SetShowImage(TRUE);
    view->SetImageById(&imageKeys_[slot].Key, 0);
  } else if (imagePackages_[slot].Present && imageIds_[slot] != 0) {
    view->SetShowImage(TRUE);
    view->SetImageById(&imagePackages_[slot].Key, imageIds_[slot]);
  }
}

// The value.

void CScaleGauge::SetValue(VOID *record) {
  CSetupItem::SetValue(record);
  const UINT32 kind = GetValueKind();
  NumericLimits limits;
  // The base is used when SetData formats the text, so a new one shows from the next SetData on.
  // Other kinds, or limits that cannot be read, keep the old base.
  if (kind >= 110 && kind <= 113 && ReadNumericLimits(record, kind, &limits)) base_ = limits.Base;
}

void CScaleGauge::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  // The low 16 bits of the value (a shorter value zero-extended).
  UINT64 value = 0;
  if (data != nullptr) std::memcpy(&value, data, length < sizeof(UINT16) ? length : sizeof(UINT16));
  // The same 90 degrees that DrawScale turns by are added, so the needles agree with the ticks.
  // With angles 30 to 330, a value of 450 gives 300 * 450 / 900 + 30 + 90 = 270. The value is not
  // clamped: above 900 it turns past the end angle.
  const float angle = (endAngle_ - startAngle_) * (float)value / (float)kGaugeFullScale + startAngle_ + 90.0f;
  for (CView *needle : needles_) {
    if (needle != nullptr) needle->SetRotation((INT32)angle);
  }
  if (valueText_ == nullptr) return;
  CHAR16 *text = nullptr;
  FormatSetupValue(&value, sizeof(value), &text, GetValueKind(), base_);
  // When no text was produced the old one stays, though the needles have already turned.
  if (text == nullptr) return;
  valueText_->SetText(text);
  FreeAndClear(&text);
}

// Geometry.

void CScaleGauge::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  const INT32 width = GetContentWidth();
  for (CView *needle : needles_) {
    if (needle == nullptr) continue;
    needle->SetWidth(width);
    needle->SetPivotX(kNeedlePivot);
  }
  if (valueText_ == nullptr) return;
  valueText_->GetView()->SetX((INT32)(kValueTextPlace * (float)width));
  // The text sized itself before the gauge had a size: it fits again in the new one.
  valueText_->FitToText();
}

void CScaleGauge::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  const INT32 height = GetContentHeight();
  for (CView *needle : needles_) {
    if (needle == nullptr) continue;
    needle->SetHeight(height);
    needle->SetPivotY(kNeedlePivot);
  }
  if (valueText_ != nullptr) valueText_->GetView()->SetY((INT32)(kValueTextPlace * (float)height));
}

// The scale.

void CScaleGauge::Draw(gfx::Canvas &canvas) {
  CCanvasScalePainter painter(canvas);
  DrawScale(painter);
}

// Each tick is drawn at the top of a canvas turned to its angle: 90 degrees and the start
// angle first, then one minor step per tick. Only positions the minor step reaches can be major.
void CScaleGauge::DrawScale(CScalePainter &painter) const {
  const CView *view = GetView();
  // A step of zero would never bring the tick loop to its end; written this way the test turns
  // away NaN as well.
  if (view == nullptr || !(minorStep_ > 0)) return;
  const INT32 w = view->GetWidth(), h = view->GetHeight();
  const float cx = (float)w / 2, cy = (float)h / 2;
  const float span = endAngle_ - startAngle_;
  const BOOLEAN fullCircle = span == kFullCircle;
  // The gap above the ring: with a height of 200 and a factor of 0.8 the ticks start about 20
  // below the top edge.
  const float y0 = (float)h * (1.0f - ringFactor_) * 0.5f;
  // The turns below add up on the canvas; the matching Restore undoes them all at once.
  painter.Save();
  painter.Turn(90.0f, cx, cy);
  painter.Turn(startAngle_, cx, cy);
  float label = 0;
  for (float a = startAngle_; a <= endAngle_; a += minorStep_) {
    const float offset = a - startAngle_;
    // Major when the offset is a whole multiple of the major step. With a step of 30, offset 60
    // gives 2 * 30 = 60 and is major; offset 36 gives 1 * 30 = 30 and is minor.
    const BOOLEAN major = majorStep_ > 0 && (float)(INT64)(offset / majorStep_) * majorStep_ == offset;
    const INT32 length = major ? majorTickLength_ : minorTickLength_;
    painter.Line(cx, y0, cx, y0 + (float)length, (float)(major ? majorTickWidth_ : minorTickWidth_),
                 major ? majorTickColor_ : minorTickColor_);
    // On a full circle the last tick falls on the first, so its label is left out to keep it from
    // overprinting the 0.
    if (major && !(fullCircle && a == endAngle_)) {
      CHAR16 text[24];
      const UINTN digits = FormatWideText(text, u"%ld", (INT64)label);
      // Centres the label by taking each digit as half the font size wide: three digits at size 10
      // count as 15, so a width of 200 gives X 92.
      const INT32 x = (w - labelFontSize_ * (INT32)digits / 2) / 2;
      painter.Label(text, (float)x, y0 + (float)majorTickLength_ + (float)kLabelGap, (float)labelFontSize_, labelColor_);
      // Advances on major ticks only. A span of 300 with a major step of 30 adds 90 each time,
      // giving 0, 90, 180 and so on up to 900.
      label += (float)kGaugeFullScale * majorStep_ / span;
    }
    painter.Turn(minorStep_, cx, cy);
  }
  painter.Restore();
}

}  // namespace vexo::widgets
