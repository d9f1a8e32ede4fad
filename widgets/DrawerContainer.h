// A container of kind 2005: a slide-out panel whose items sit in a hidden tray until the
// pointer enters the drawer's top-right 20 x 20 corner; then it slides in from the right over
// 700 ms (t^3), shows the tray and hands its items to the focus chain. When the pointer leaves
// it to the left of its home, it slides out, its items leave the focus chain and the tray
// hides; the drawer itself stays at home as the pointer target that opens it again.
#pragma once

#include "toolkit/anim/AnimationTrack.h"
#include "toolkit/items/SetupItem.h"
#include "widgets/LinearLayout.h"
#include "widgets/MemberReceiver.h"

namespace vexo::widgets {

inline constexpr UINT32 kDrawerSlideMs = 700;
inline constexpr INT32 kDrawerCornerPx = 20;

class CDrawerContainer final : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CDrawerContainer> Make(toolkit::CView *parent);

  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnMessage(UINT32 message) override;
  toolkit::CView *GetContentView() const override { return tray_; }

  // Every item of the tray enters the key listeners' focus chain with the flag.
  void SetFocusEntries(BOOLEAN enabled);

  CLinearLayout *GetLayout() const { return layout_; }
  BOOLEAN IsOpen() const { return open_; }
  BOOLEAN IsAnimating() const { return animating_; }
  INT32 HomeX() const { return homeX_; }
  INT32 HomeY() const { return homeY_; }
  const toolkit::AnimationRecord &SlideRecord() const { return slide_.Record(); }

 private:
  CDrawerContainer() = default;
  void Build(toolkit::CView *parent);
  void Slide(BOOLEAN opening);
  void LeaveTo(INT32 screenX);
  void ItemLeft();
  void SlideStep(double value);
  void SlideFinished();

  toolkit::CView *tray_ = nullptr;  // owned by the content view
  CLinearLayout *layout_ = nullptr;  // owned by the tray view
  // The slide gives its registry slot back as the drawer goes.
  // The slide's receiver (the item base receives its own placement animation).
  CMemberReceiver<CDrawerContainer, &CDrawerContainer::SlideStep, &CDrawerContainer::SlideFinished> receiver_{this};
  toolkit::AnimationTrack slide_{&receiver_, 0, toolkit::EaseInCubic};
  BOOLEAN opening_ = FALSE;
  BOOLEAN animating_ = FALSE;
  INT32 startX_ = 0, startY_ = 0, targetX_ = 0, targetY_ = 0;
  INT32 homeX_ = 0, homeY_ = 0;
  BOOLEAN open_ = FALSE;
  BOOLEAN homePending_ = TRUE;
};

}  // namespace vexo::widgets
