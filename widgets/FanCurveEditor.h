// The fan-curve editor (kind 2009): the curve area of the fan page. It draws the curve of the
// fan's mode from its copy of the fan record (curves already in chart pixels) and, in Manual,
// the snapshot in grey and the five point items' curve in red; the three inner points are
// dragged with the pointer (the point layout keeps them in order) and a release tells the owner
// (event 9). The snapshot is what Undo returns to.
#pragma once

#include <uefi/FanRecord.h>
#include <uefi/Uefi.h>

#include "toolkit/items/SetupItem.h"
#include "widgets/FanCurvePainter.h"
#include "widgets/FanPointLayout.h"

namespace vexo::widgets {

inline constexpr UINT32 kFanModeManual = 3;
inline constexpr UINT32 kFanCurveColor = 0xFF1CECFE;
inline constexpr UINT32 kFanSnapshotColor = 0xFFCCCCCC;
inline constexpr UINT32 kFanManualColor = 0xFFFF0000;

class CFanCurveEditor final : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CFanCurveEditor"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CFanCurveEditor> Make(toolkit::CView *parent);

  void Draw(gfx::Canvas &canvas) override;
  // The curves after the frame (what Draw adds to the item frame).
  void DrawCurves(CFanCurvePainter &painter) const;
  // The release of a dragged point (or of the editor): repaint, hide the tooltip, changed := 1,
  // event 9 to the owner.
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override { return FALSE; }
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  // Every child message goes on to the nearest ancestor with a widget.
  void OnMessage(UINT32 message) override;
  // 361 the record copy, 362-365; then the point margins from the item's scaled inner margins.
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  toolkit::CView *GetContentView() const override { return pointArea_; }

  // Hides every point; in Manual shows points 1 to count - 2 and enables dragging.
  void SetFanCurveMode(UINT32 mode);
  // x of every point, then y of every point (point-area pixels).
  void GetFanCurvePoints(UINT32 (&values)[10]) const;
  // Snapshot := the points; record stop byte and control type := the editor's; in Manual
  // changed := 0.
  void SaveFanCurvePoints();
  // Manual only: the points back to the snapshot, then a new snapshot.
  void RestoreFanCurvePoints();

  UINT32 GetMode() const { return mode_; }
  FAN_RECORD &Record() { return record_; }
  const FAN_RECORD &Record() const { return record_; }
  CFanPointLayout *PointLayout() const { return layout_; }
  toolkit::CView *PointArea() const { return pointArea_; }
  INT32 OffsetX = 0;  // 364
  INT32 OffsetY = 0;  // 365
  UINT32 Values[2] = {};  // 362, 363: kept, not used
  INT32 SnapshotX[FAN_CURVE_POINTS] = {};
  INT32 SnapshotY[FAN_CURVE_POINTS] = {};
  UINT8 FanStop = 0;
  UINT32 PwmFlag = 0;
  UINT32 FanId = 0;
  UINT8 Changed = 0;

 private:
  CFanCurveEditor() = default;
  ~CFanCurveEditor() override = default;
  void Build(toolkit::CView *parent);
  void DrawManual(CFanCurvePainter &painter, const INT32 *x, const INT32 *y, UINT32 color) const;

  toolkit::CView *pointArea_ = nullptr;  // owned by the inner view
  CFanPointLayout *layout_ = nullptr;    // owned by the point area
  FAN_RECORD record_ = {};
  UINT32 mode_ = kFanModeManual;
};

}  // namespace vexo::widgets
