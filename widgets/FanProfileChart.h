// The fan chart (kind 1016), display only, in one of two forms chosen by its descriptor
// (property 387): the profile form draws the curve of the record copy's mode; the series form
// fills the area under a series of samples with image 1838 and draws the samples as a line.
// A series maximum of 0 draws no series; a sample below 0 is drawn as 0.
#pragma once

#include <uefi/FanRecord.h>
#include <uefi/Uefi.h>

#include "toolkit/items/SetupItem.h"
#include "widgets/FanCurvePainter.h"

#include <memory>

namespace vexo::widgets {

inline constexpr UINT16 kFanChartFillImage = 1838;
inline constexpr UINT32 kFanChartSeriesColor = 0x77FFFFFF;

class CFanProfileChart final : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CFanProfileChart"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CFanProfileChart> Make(toolkit::CView *parent);

  void Draw(gfx::Canvas &canvas) override;
  void DrawChart(CFanCurvePainter &painter) const;
  // 303 (a new sample table of width + 1 entries), 361, 364, 365, 387, 389; then a full redraw.
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  // Shown unless the state is 2.
  void SetState(UINT32 state) override;

  // The series the owner fills (sample count entries; count + 1 allocated).
  INT16 *Samples() { return samples_.get(); }
  UINT64 SampleCount() const { return sampleCount_; }
  const UINT8 *Descriptor() const { return descriptor_; }
  FAN_RECORD &Record() { return record_; }
  // A view timer (positive) or a callback timer (bit 31 set) the owner runs on the chart,
  // released with it; 0 none.
  UINT32 TimerId = 0;
  INT32 OffsetX = 0;  // 364
  INT32 OffsetY = 0;  // 365
  UINT32 LineColor = 0;  // 389

 private:
  CFanProfileChart() = default;
  ~CFanProfileChart() override;
  void DrawSeries(CFanCurvePainter &painter) const;

  std::unique_ptr<INT16[]> samples_;
  UINT64 sampleCount_ = 0;
  UINT8 descriptor_[16] = {};
  FAN_RECORD record_ = {};
};

}  // namespace vexo::widgets
