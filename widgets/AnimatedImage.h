// The moving image items. The animated image (kind 1019) plays a frame sequence of the image
// package at a fixed period, or shows a still image; the dashboard's fan icons use it. The
// transition image (kind 1020) changes from one image to another in 400 ms: the outgoing one
// fades while the incoming one slides in from the right (mode 0) or is revealed from the left
// edge (mode 1).
#pragma once

#include "toolkit/anim/AnimationTrack.h"
#include "toolkit/items/SetupItem.h"
#include "widgets/MemberReceiver.h"

namespace vexo::widgets {

inline constexpr UINT32 kDefaultFramePeriodMs = 50;
inline constexpr UINT32 kTransitionMs = 400;

class CAnimatedImage : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CAnimatedImage"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CAnimatedImage> Make(toolkit::CView *parent);

  // The item frame, then the chosen image scaled into the whole view.
  void Draw(gfx::Canvas &canvas) override;

  // Modes 0-3: 33 ms frames, 4: 500 ms, 5: 62 ms; 0 and 1 also choose the six- or the
  // ten-frame sequence. Other modes change nothing.
  void SetAnimationMode(UINT8 mode);
  // Starts (or stops) the frames; a stopped image keeps its frame.
  void RunAnimation(BOOLEAN run);
  // The package image the next draw shows.
  UINT16 CurrentImageId() const;

  // Set by page code: when not 0, drawn instead of the frames.
  UINT16 StillImageId = 0;
  BOOLEAN IsRunning() const { return running_; }
  UINT32 GetFrameIndex() const { return frame_; }
  UINT32 GetSequence() const { return sequence_; }
  UINT32 GetFramePeriod() const { return frames_.Record().DurationMs; }

 protected:
  CAnimatedImage() = default;
  ~CAnimatedImage() override = default;
  void Build(toolkit::CView *parent);

 private:
  // A run of the looping animation ended: the next frame.
  void OnFrameEnded();
  UINT32 FrameCount() const;

  CMemberReceiver<CAnimatedImage, nullptr, &CAnimatedImage::OnFrameEnded> receiver_{this};
  // Gives its registry slot back as the item goes.
  toolkit::AnimationTrack frames_{&receiver_, 0};
  BOOLEAN running_ = FALSE;
  UINT32 frame_ = 0;
  UINT32 sequence_ = 0;
};

class CTransitionImage : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CTransitionImage"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CTransitionImage> Make(toolkit::CView *parent);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void ApplyStateLook() override;

  // The incoming image's id (property 372), shown on view A.
  void SetTransitionImage(UINT16 id);
  // Finishes a running transition, then starts one from view B's image to view A's.
  void StartTransition();

  // Set by page code: 0 slides in from the right, 1 reveals from the left edge.
  UINT32 Mode = 0;
  toolkit::CView *GetIncomingView() const { return viewA_; }
  toolkit::CView *GetOutgoingView() const { return viewB_; }
  BOOLEAN IsRunning() const { return running_; }

 protected:
  CTransitionImage() = default;
  ~CTransitionImage() override = default;
  void Build(toolkit::CView *parent);

 private:
  void OnTransitionProgress(double p);
  void OnTransitionEnded();
  // The view loads the package image of 367 and 372 when both are set.
  void LoadImage(toolkit::CView *view);

  toolkit::CView *viewA_ = nullptr;  // owned by the content view: the incoming image
  toolkit::CView *viewB_ = nullptr;  // owned by the content view: the outgoing image
  CMemberReceiver<CTransitionImage, &CTransitionImage::OnTransitionProgress, &CTransitionImage::OnTransitionEnded>
      receiver_{this};
  toolkit::AnimationTrack transition_{&receiver_, 0};
  UINT8 startAlpha_ = 0;
  UINT8 endAlpha_ = 255;
  BOOLEAN running_ = FALSE;
  INT32 startX_ = 0, startY_ = 0;
  INT32 endX_ = 0, endY_ = 0;
  INT32 finalX_ = 0, finalY_ = 0;
  INT32 finalWidth_ = 0, finalHeight_ = 0;
};

}  // namespace vexo::widgets
