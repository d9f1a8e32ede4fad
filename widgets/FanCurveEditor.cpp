/*
 * Shows one fan's curve and lets its points be dragged in Manual. Build puts a point area inside
 * the content view and gives it a CFanPointLayout, which holds the points and corrects their
 * moves; the editor reads positions back from those views to draw, save and report them.
 * ApplyProperties brings in the fan record and the offsets, and SetFanCurveMode decides between a
 * preset from the record and the movable points. SaveFanCurvePoints has to run before
 * RestoreFanCurvePoints, because the snapshot starts as zeros.
 */
#include "widgets/FanCurveEditor.h"

#include "pages/fans/FanRecords.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/view/View.h"
#include "widgets/OwnerEvent.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

// Null means the editor itself could not be allocated. If a part fails inside Build, the caller
// still gets an editor, one without a point area or layout, which is why the other methods test
// those pointers.
RefPtr<CFanCurveEditor> CFanCurveEditor::Make(CView *parent) {
  CFanCurveEditor *editor = new (std::nothrow) CFanCurveEditor();
  if (editor == nullptr) return nullptr;
  editor->Build(parent);
  return RefPtr<CFanCurveEditor>::Adopt(editor);
}

void CFanCurveEditor::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  GetView()->SetHasContent(TRUE);
  RefPtr<CView> area = CView::Make(contentView_);
  pointArea_ = area.Get();
  if (pointArea_ == nullptr) return;
  auto *layout = new (std::nothrow) CFanPointLayout();
  if (layout == nullptr) return;
  layout_ = layout;
  pointArea_->SetLayout(layout);
  // Drops the reference held since creation, leaving the point area as the owner. layout_ is a
  // plain pointer and is valid as long as that area lives.
  layout->Release();
}

void CFanCurveEditor::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (pointArea_ != nullptr && contentView_ != nullptr) pointArea_->SetWidth(contentView_->GetWidth());
}

void CFanCurveEditor::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (pointArea_ != nullptr && contentView_ != nullptr) pointArea_->SetHeight(contentView_->GetHeight());
}

void CFanCurveEditor::OnMessage(UINT32 message) {
  if (GetView() != nullptr) GetView()->SendMessageUp(message);
}

void CFanCurveEditor::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  const PropertyRecord *record = FindProperty(list, 361);
  // The property's value is a pointer to the record, not the record itself, so its size is checked
  // against a pointer before it is read.
  if (record != nullptr && record->Size >= sizeof(VOID *)) {
    const FAN_RECORD *source = nullptr;
    std::memcpy(&source, record->Value(), sizeof(source));
    if (source != nullptr) {
      // The record is copied whole, so later edits and saves here touch the editor's copy and not
      // the source.
      std::memcpy(&record_, source, sizeof(record_));
      FanStop = record_.StopEnabled != 0 ? 1 : 0;
      PwmFlag = record_.ControlType;
      FanId = record_.FanId;
    }
  }
  // A property missing from the list leaves its field as it was.
  if (const PropertyRecord *r = FindProperty(list, 362)) Values[0] = PropertyValueU32(r);
  if (const PropertyRecord *r = FindProperty(list, 363)) Values[1] = PropertyValueU32(r);
  if (const PropertyRecord *r = FindProperty(list, 364)) OffsetX = (INT32)PropertyValueU32(r);
  if (const PropertyRecord *r = FindProperty(list, 365)) OffsetY = (INT32)PropertyValueU32(r);
  if (layout_ == nullptr) return;
  // Places 4 to 7 are the layout's four margins, horizontal and vertical in turn: a metric of 10
  // at a ScaleX of 1.5 becomes 15.
  layout_->SetPlace(4, (INT32)((INT32)Metrics[2] * gToolkit.ScaleX));
  layout_->SetPlace(5, (INT32)((INT32)Metrics[3] * gToolkit.ScaleY));
  layout_->SetPlace(6, (INT32)((INT32)Metrics[4] * gToolkit.ScaleX));
  layout_->SetPlace(7, (INT32)((INT32)Metrics[5] * gToolkit.ScaleY));
}

void CFanCurveEditor::SetFanCurveMode(UINT32 mode) {
  mode_ = mode;
  if (layout_ == nullptr) return;
  const UINT16 count = layout_->PointCount();
  for (UINT16 i = 0; i < count; ++i) {
    // With five points this shows 1, 2 and 3. Points 0 and 4 stay hidden and serve the layout as
    // fixed bounds for the others.
    const BOOLEAN shown = mode == kFanModeManual && i >= 1 && i + 1 < count;
    layout_->Point(i)->SetVisible(shown);
  }
  layout_->DragEnabled = mode == kFanModeManual;
}

void CFanCurveEditor::GetFanCurvePoints(UINT32 (&values)[10]) const {
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    CView *point = layout_ != nullptr ? layout_->Point(i) : nullptr;
    values[i] = point != nullptr ? (UINT32)point->GetX() : 0;
    // The second half starts at FAN_CURVE_POINTS: with five points, point 2 fills values[2] and
    // values[7].
    values[FAN_CURVE_POINTS + i] = point != nullptr ? (UINT32)point->GetY() : 0;
  }
}

void CFanCurveEditor::SaveFanCurvePoints() {
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    CView *point = layout_ != nullptr ? layout_->Point(i) : nullptr;
    SnapshotX[i] = point != nullptr ? point->GetX() : 0;
    SnapshotY[i] = point != nullptr ? point->GetY() : 0;
  }
  record_.StopEnabled = FanStop;
  record_.ControlType = PwmFlag;
  if (mode_ == kFanModeManual) Changed = 0;
}

void CFanCurveEditor::RestoreFanCurvePoints() {
  if (mode_ != kFanModeManual) return;
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    CView *point = layout_ != nullptr ? layout_->Point(i) : nullptr;
    if (point == nullptr) continue;
    if (point->GetX() != SnapshotX[i]) point->SetX(SnapshotX[i]);
    if (point->GetY() != SnapshotY[i]) point->SetY(SnapshotY[i]);
  }
  // Reads the points back as the new snapshot, and also writes the current FanStop and PwmFlag
  // into the record.
  SaveFanCurvePoints();
  Changed = 0;
}

void CFanCurveEditor::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (GetView() != nullptr) GetView()->InvalidateContent();
  HideFanTooltip();
  // Set before the event, so the owner already finds the change flagged while it handles the
  // release.
  Changed = 1;
  SendOwnerEvent(this, kEventActivate, nullptr, FocusRule::Any);
}

void CFanCurveEditor::Draw(gfx::Canvas &canvas) {
  CSetupItem::Draw(canvas);
  CCanvasFanCurvePainter painter(canvas);
  DrawCurves(painter);
}

// x and y are pixels within the point area, and the offsets move them into the item. y grows
// downward, so the bottom line lies at height - oy.
void CFanCurveEditor::DrawManual(CFanCurvePainter &painter, const INT32 *x, const INT32 *y, UINT32 color) const {
  const INT32 ox = OffsetX, oy = OffsetY;
  const INT32 height = contentView_ != nullptr ? contentView_->GetHeight() : 0;
  const INT32 width = GetView() != nullptr ? GetView()->GetWidth() : 0;
  const gfx::Point bottomLeft = {(float)ox, (float)(height - oy)};
  // With fan stop the fan stays off along the bottom until point 1's temperature.
  const gfx::Point rise = FanStop != 0 ? gfx::Point{(float)(ox + x[1]), (float)(height - oy)}
                                       : gfx::Point{(float)ox, (float)(oy + y[1])};
  const gfx::Point p1 = {(float)(ox + x[1]), (float)(oy + y[1])};
  // Point 0 is not used. Without fan stop the line climbs the left edge to point 1's height and
  // runs level to it; with fan stop, ox 10, oy 10, height 246 and x[1] 100, it runs from (10, 236)
  // to (110, 236) and then straight up to point 1. p1 stands twice to fill the eight places.
  const gfx::Point points[kFanPolylinePoints] = {
      bottomLeft, rise, p1, p1,
      {(float)(ox + x[2]), (float)(oy + y[2])},
      {(float)(ox + x[3]), (float)(oy + y[3])},
      {(float)(ox + x[4]), (float)(oy + y[4])},
      {(float)(width - ox), (float)(oy + y[4])},
  };
  painter.Polyline(points, kFanPolylinePoints, 2.0f, color);
}

void CFanCurveEditor::DrawCurves(CFanCurvePainter &painter) const {
  if (layout_ == nullptr || layout_->PointCount() == 0) return;
  if (mode_ != kFanModeManual) {
    const UINT32 slot = pages::FanCurveSlot(mode_);
    // A mode without a curve slot in the record draws nothing.
    if (slot >= FAN_CURVE_SLOTS) return;
    gfx::Point points[kFanPolylinePoints];
    FanPresetPolyline(record_.Curves[slot], OffsetX, OffsetY, GetView()->GetWidth(),
                      contentView_ != nullptr ? contentView_->GetHeight() : 0, points);
    painter.Polyline(points, kFanPolylinePoints, 2.0f, kFanCurveColor);
    return;
  }
  // The snapshot is drawn first, so the live curve covers it wherever the two agree.
  DrawManual(painter, SnapshotX, SnapshotY, kFanSnapshotColor);
  INT32 x[FAN_CURVE_POINTS] = {}, y[FAN_CURVE_POINTS] = {};
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    if (CView *point = layout_->Point(i)) {
      x[i] = point->GetX();
      y[i] = point->GetY();
    }
  }
  DrawManual(painter, x, y, kFanManualColor);
}

}  // namespace vexo::widgets
