// A page of the graphical setup (kind 2001). It places nothing itself: its children keep the
// positions their properties give them. It moves the focus between its children by its
// navigation mode (property 353), hands the keys no item takes to its owner as events named by
// the action code, ticks its owner with event 23 from its own timer (property 354, in 100-ms
// ticks) or else from the shared page timer, and slides in from its right or fades out over
// 400 ms (t^3) when page code starts the slide.
#pragma once

#include "toolkit/anim/AnimationTrack.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/loop/GuiListeners.h"
#include "widgets/MemberReceiver.h"

namespace vexo::widgets {

inline constexpr UINT32 kPageSlideMs = 400;
// Navigation modes of property 353.
inline constexpr UINT32 kPageModeWrapAll = 0;
inline constexpr UINT32 kPageModePassUp = 1;  // no wrap below the root: the container hears it
inline constexpr UINT32 kPageModeSideways = 2;
inline constexpr UINT32 kPageModeNoUpDown = 6;
inline constexpr UINT32 kPageModePassAll = 7;

class CPageContainer : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CPageContainer"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CPageContainer> Make(toolkit::CView *parent);

  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnMessage(UINT32 message) override;
  // The shared page timer's tick: taken only by a page without a timer of its own.
  void OnTimer(UINTN parameter) override;
  toolkit::CView *GetContentView() const override { return contentView_; }

  // Starts the slide in (or, with the fade flag, the fade out). The first slide records the
  // page's position as its home; every slide ends there. Live values wait while it runs.
  void StartPageSlide();
  // Ends a running slide at once, as its last step would (page code stops a slide before it
  // switches pages).
  void StopPageSlide();
  void SetFadeOut(BOOLEAN on) { fade_ = on; }
  BOOLEAN FadesOut() const { return fade_; }
  BOOLEAN IsSliding() const { return animating_; }

  UINT32 NavigationMode() const { return navigationMode_; }
  // The callback timer of property 354, or 0 for none.
  UINT32 RefreshTimer() const { return refreshTimer_; }
  INT32 HomeX() const { return homeX_; }
  INT32 HomeY() const { return homeY_; }

 protected:
  // Where a slide starts, where it moves to and where it is put when it ends.
  struct SlidePath {
    INT32 StartX, StartY, TargetX, TargetY, FinalX, FinalY;
  };

  CPageContainer() = default;
  ~CPageContainer() override;
  void Build(toolkit::CView *parent);

  // The page's event 23 (no detail) to its owner.
  void SendPageTick();
  // The nearest ancestor view with a widget (the page's container), or null.
  toolkit::CView *ContainerView() const;
  BOOLEAN ContainerIsRoot() const;
  void PostToContainer(UINT32 message);
  // A focus step over the page's children from the active child: false when nothing was
  // found (without a wrap, or with one but nothing focusable).
  BOOLEAN MoveFocus(BOOLEAN forward);
  BOOLEAN MoveFocusWrapped(BOOLEAN forward);

  // The slide operations; the refreshing page has its own path and animation.
  virtual SlidePath &Path() { return path_; }
  virtual toolkit::AnimationTrack &SlideTrack() { return slide_; }
  virtual void OnSlideStarting() {}
  virtual void OnSlideProgress(double value);
  virtual void OnSlideFinished();
  // The page at the eased progress along the path, or at its end.
  void MoveAlong(const SlidePath &path, double value);
  void MoveToEnd(const SlidePath &path);
  // Both slides end the same way: live values read again.
  void EndSlide();

  CMemberReceiver<CPageContainer, &CPageContainer::OnSlideProgress, &CPageContainer::OnSlideFinished> receiver_{this};

 private:
  class TickTarget final : public toolkit::CGuiTimerObject {
   public:
    explicit TickTarget(CPageContainer *page) : page_(page) {}
    void OnGuiTimer() override { page_->SendPageTick(); }

   private:
    CPageContainer *page_;
  };

  void ReleaseRefreshTimer();
  void HandleWrapping(UINT32 message);
  void HandleSideways(UINT32 message);
  BOOLEAN SendKeyToOwner(UINT32 action);

  TickTarget tickTarget_{this};
  SlidePath path_ = {};
  INT32 homeX_ = -1;
  INT32 homeY_ = -1;
  toolkit::AnimationTrack slide_{&receiver_, 0, toolkit::EaseInCubic};
  UINT32 navigationMode_ = 1;
  BOOLEAN animating_ = FALSE;
  UINT32 refreshTimer_ = 0;
  BOOLEAN fade_ = FALSE;
};

}  // namespace vexo::widgets
