// The common animation: a record whose listener is the track itself, an easing curve and a
// receiver told start, end and the eased progress under the track's id. The track gives its
// registry slot back when it goes.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/anim/AnimationRecord.h"
#include "toolkit/anim/Easings.h"

namespace vexo::toolkit {

class CAnimationReceiver {
 public:
  virtual ~CAnimationReceiver() = default;
  virtual void OnAnimationStarted(INT32 id) {}
  virtual void OnAnimationFinished(INT32 id) {}
  virtual void OnAnimationProgress(INT32 id, double value) {}
};

class AnimationTrack : public CAnimationListener {
 public:
  AnimationTrack(CAnimationReceiver *receiver, INT32 id, EasingFunction easing = EaseLinear);
  ~AnimationTrack() override;
  AnimationTrack(const AnimationTrack &) = delete;
  AnimationTrack &operator=(const AnimationTrack &) = delete;

  AnimationRecord &Record() { return record_; }
  const AnimationRecord &Record() const { return record_; }
  void SetEasing(EasingFunction easing) { easing_ = easing != nullptr ? easing : EaseLinear; }
  EasingFunction Easing() const { return easing_; }
  INT32 Id() const { return id_; }

  void OnStarted(AnimationRecord *record) override;
  void OnFinished(AnimationRecord *record) override;
  void OnProgress(AnimationRecord *record, double progress) override;

 private:
  AnimationRecord record_;
  EasingFunction easing_;
  CAnimationReceiver *receiver_;
  INT32 id_;
};

}  // namespace vexo::toolkit
