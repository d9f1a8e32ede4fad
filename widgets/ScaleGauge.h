// The scale gauge (kind 1009): a dial of major and minor ticks between a start and an end
// angle, the major ones labelled 0 to a full scale of 900, two needle images turned to the
// angle of a bound 16-bit value, and the value as text. The dial and the needles are images
// given by file key or by package and id.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/ScalePainter.h"

namespace vexo::widgets {

inline constexpr UINT32 kGaugeFullScale = 900;
inline constexpr UINTN kGaugeNeedleCount = 2;

class CScaleGauge : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CScaleGauge"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CScaleGauge> Make(toolkit::CView *parent);

  // The scale over the dial; no item frame.
  void Draw(gfx::Canvas &canvas) override;
  void DrawScale(CScalePainter &painter) const;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  void SetValue(VOID *record) override;
  toolkit::CView *GetContentView() const override { return GetView(); }

  toolkit::CView *GetNeedle(UINTN index) const { return index < kGaugeNeedleCount ? needles_[index] : nullptr; }
  toolkit::CTextWidget *GetValueText() const { return valueText_; }
  float GetStartAngle() const { return startAngle_; }
  float GetEndAngle() const { return endAngle_; }

 protected:
  CScaleGauge() = default;
  ~CScaleGauge() override = default;
  void Build(toolkit::CView *parent);

 private:
  // The image of slot 0 (dial), 1 and 2 (needles) on its view: the file key when given, else
  // the package and id when both are.
  void ShowImage(UINTN slot);
  toolkit::CView *ImageView(UINTN slot) const { return slot == 0 ? GetView() : needles_[slot - 1]; }

  toolkit::CView *needles_[kGaugeNeedleCount] = {};  // owned by the content view
  toolkit::CTextWidget *valueText_ = nullptr;        // owned by its view, a child of the content view
  toolkit::ItemKey imageKeys_[3] = {};                // 514-516
  toolkit::ItemKey imagePackages_[3] = {};            // 559-561
  UINT16 imageIds_[3] = {};                           // 562-564
  float startAngle_ = 0;
  float endAngle_ = 0;
  INT32 majorTickWidth_ = 3;
  INT32 majorTickLength_ = 8;
  INT32 minorTickWidth_ = 2;
  INT32 minorTickLength_ = 5;
  INT32 labelFontSize_ = 10;
  UINT32 majorTickColor_ = 0xFFD06515;
  UINT32 minorTickColor_ = 0xFF404040;
  UINT32 labelColor_ = 0xFF404040;
  float majorStep_ = 30;
  float minorStep_ = 6;
  float ringFactor_ = 0.8f;
  UINT8 base_ = 0;
};

}  // namespace vexo::widgets
