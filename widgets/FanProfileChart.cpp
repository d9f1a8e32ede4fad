/*
 * Keeps its own copies of what a property list delivers and draws the chart from them alone.
 * ApplyProperties fills the sample table, fan record, descriptor, offsets and line colour, then
 * marks the content dirty. Draw lets the base item paint first, wraps the canvas in a painter and
 * calls DrawChart, which picks the curve or the series by the descriptor. The owner writes samples
 * straight into the table, so it must fetch that pointer again after each list that carries
 * property 303.
 */
#include "widgets/FanProfileChart.h"

#include "engine/core/Memory.h"
#include "pages/fans/FanRecords.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/view/View.h"

#include <cstring>
#include <new>
#include <vector>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr UINT32 kManualSlot = 4;

template <class T>
const T *PointedValue(const PropertyRecord *record) {
  // A payload too short to hold an address counts as absent, so the copy below stays inside the
  // record.
  if (record == nullptr || record->Size < sizeof(VOID *)) return nullptr;
  const T *value = nullptr;
  std::memcpy(&value, record->Value(), sizeof(value));
  return value;
}

}  // namespace

RefPtr<CFanProfileChart> CFanProfileChart::Make(CView *parent) {
  CFanProfileChart *chart = new (std::nothrow) CFanProfileChart();
  if (chart == nullptr) return nullptr;
  chart->Build(parent);
  if (chart->GetView() != nullptr) chart->GetView()->SetHasContent(TRUE);
  return RefPtr<CFanProfileChart>::Adopt(chart);
}

CFanProfileChart::~CFanProfileChart() {
  if (TimerId != 0) RemoveTimer(GetTimerManager(), TimerId);
}

void CFanProfileChart::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  if (FindProperty(list, 303) != nullptr && GetView() != nullptr) {
    const INT32 width = GetView()->GetWidth() > 0 ? GetView()->GetWidth() : 0;
    // Only the presence of 303 matters here; the width is the view's own after the base class has
    // applied the list. The entries start at zero, and a failed allocation leaves a count of 0,
    // which DrawSeries treats as no series.
    samples_.reset(new (std::nothrow) INT16[(size_t)width + 1]());
    sampleCount_ = samples_ ? (UINT64)width : 0;
  }
  if (const FAN_RECORD *record = PointedValue<FAN_RECORD>(FindProperty(list, 361))) {
    std::memcpy(&record_, record, sizeof(record_));
  }
  if (const PropertyRecord *r = FindProperty(list, 364)) OffsetX = (INT32)PropertyValueU32(r);
  if (const PropertyRecord *r = FindProperty(list, 365)) OffsetY = (INT32)PropertyValueU32(r);
  if (const UINT8 *descriptor = PointedValue<UINT8>(FindProperty(list, 387))) {
    std::memcpy(descriptor_, descriptor, sizeof(descriptor_));
  }
  if (const PropertyRecord *r = FindProperty(list, 389)) LineColor = PropertyValueU32(r);
  if (CView *view = GetView()) {
    view->MarkContentDirty();
    view->InvalidateContent();
  }
}

void CFanProfileChart::SetState(UINT32 state) {
  CSetupItem::SetState(state);
  if (GetView() != nullptr) GetView()->SetVisible(state != kItemHidden);
}

void CFanProfileChart::Draw(gfx::Canvas &canvas) {
  CSetupItem::Draw(canvas);
  CCanvasFanCurvePainter painter(canvas);
  DrawChart(painter);
}

void CFanProfileChart::DrawChart(CFanCurvePainter &painter) const {
  if (GetView() == nullptr) return;
  // The descriptor starts zeroed, so a chart that has not received property 387 takes the series
  // form.
  if (descriptor_[0] == 0) {
    DrawSeries(painter);
    return;
  }
  UINT32 slot = pages::FanCurveSlot(record_.Mode);
  // A mode without a curve slot draws nothing, which also keeps the index into Curves in range.
  if (slot >= FAN_CURVE_SLOTS) return;
  FAN_CURVE curve = record_.Curves[slot];
  // The manual curve starts level with its second point; only this local copy changes, not the
  // record.
  if (slot == kManualSlot) curve.Y[0] = curve.Y[1];
  gfx::Point points[kFanPolylinePoints];
  FanPresetPolyline(curve, OffsetX, OffsetY, GetView()->GetWidth(),
                    contentView_ != nullptr ? contentView_->GetHeight() : 0, points);
  painter.Polyline(points, kFanPolylinePoints, 2.0f, LineColor);
}

void CFanProfileChart::DrawSeries(CFanCurvePainter &painter) const {
  UINT16 maximum = 0;
  std::memcpy(&maximum, descriptor_ + 6, sizeof(maximum));
  if (maximum == 0 || sampleCount_ == 0 || !samples_) return;
  const INT32 height = GetView()->GetHeight();
  std::vector<gfx::Point> area;
  // Three points beyond the samples close the area: one bottom corner before them and two after.
  if (CheckPoolRoom(((size_t)sampleCount_ + 3) * sizeof(gfx::Point)) != EFI_SUCCESS) return;
  area.reserve((size_t)sampleCount_ + 3);
  area.push_back({0, (float)height});
  for (UINT64 i = 0; i < sampleCount_; ++i) {
    const INT32 sample = samples_[i] > 0 ? samples_[i] : 0;
    // Y grows downwards: with height 100 and maximum 200, a sample of 50 gives 100 - 100 * 50 /
    // 200 = 75. Multiplying first keeps the fraction that integer division would drop.
    area.push_back({(float)i, (float)(height - height * sample / (INT32)maximum)});
  }
  area.push_back({(float)(sampleCount_ - 1), (float)height});
  area.push_back({0, (float)height});
  painter.Save();
  painter.ClipPolygon(area.data(), area.size());
  const gfx::Rect whole = gfx::Rect::FromXYWH(0, 0, (float)GetView()->GetWidth(), (float)height);
  painter.Image(ImagePackages[0], kFanChartFillImage, whole);
  painter.Restore();
  // Skipping the first corner leaves exactly the samples; drawing after Restore keeps the clip
  // from cutting into the line's width.
  painter.Polyline(area.data() + 1, (size_t)sampleCount_, 2.0f, kFanChartSeriesColor);
}

}  // namespace vexo::widgets
