// The refreshing page (kind 2010): a page that cycles the focus with wrap-around in every
// direction, with a slide of its own (its own path and 400-ms animation, no fade). It keeps the
// page's identity.
#pragma once

#include "widgets/PageContainer.h"

namespace vexo::widgets {

class CRefreshPageContainer final : public CPageContainer {
 public:
  static toolkit::RefPtr<CRefreshPageContainer> Make(toolkit::CView *parent);

  void OnMessage(UINT32 message) override;

  // Set while its own slide runs.
  BOOLEAN IsRefreshSliding() const { return refreshSliding_ != 0; }

 protected:
  SlidePath &Path() override { return refreshPath_; }
  toolkit::AnimationTrack &SlideTrack() override { return refreshSlide_; }
  void OnSlideStarting() override { refreshSliding_ = 1; }
  void OnSlideProgress(double value) override;
  void OnSlideFinished() override;

 private:
  CRefreshPageContainer() = default;
  void Build(toolkit::CView *parent);

  toolkit::AnimationTrack refreshSlide_{&receiver_, 1, toolkit::EaseInCubic};
  SlidePath refreshPath_ = {};
  UINT8 refreshSliding_ = 0;
};

}  // namespace vexo::widgets
