// The receiver of an item's own animation: progress (unless null) and the end of a run call
// members of the owner. The owner holds it beside its track (the item base receives its placement animation).
#pragma once

#include "toolkit/anim/AnimationTrack.h"

namespace vexo::widgets {

template <class Owner, void (Owner::*Progress)(double), void (Owner::*Finished)()>
class CMemberReceiver final : public toolkit::CAnimationReceiver {
 public:
  explicit CMemberReceiver(Owner *owner) : owner_(owner) {}
  void OnAnimationProgress(INT32 id, double value) override {
    if (Progress != nullptr) (owner_->*Progress)(value);
  }
  void OnAnimationFinished(INT32 id) override { (owner_->*Finished)(); }

 private:
  Owner *owner_;
};

}  // namespace vexo::widgets
