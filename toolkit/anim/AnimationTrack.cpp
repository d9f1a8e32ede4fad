/*
 * Lets one animation record drive a receiver: the track listens to its own record and passes
 * start, finish and eased progress on under its id.
 */
#include "toolkit/anim/AnimationTrack.h"

#include "toolkit/anim/AnimationRegistry.h"

namespace vexo::toolkit {

AnimationTrack::AnimationTrack(CAnimationReceiver *receiver, INT32 id, EasingFunction easing)
    : easing_(easing != nullptr ? easing : EaseLinear), receiver_(receiver), id_(id) {
  record_.Listener = this;
}

// The registry points straight at record_, so the slot must be emptied before the member goes.
AnimationTrack::~AnimationTrack() { UnregisterAnimation(&record_); }

void AnimationTrack::OnStarted(AnimationRecord *record) {
  if (receiver_ != nullptr) receiver_->OnAnimationStarted(id_);
}

void AnimationTrack::OnFinished(AnimationRecord *record) {
  if (receiver_ != nullptr) receiver_->OnAnimationFinished(id_);
}

void AnimationTrack::OnProgress(AnimationRecord *record, double progress) {
  if (receiver_ != nullptr) receiver_->OnAnimationProgress(id_, easing_(record->Progress));
}

}  // namespace vexo::toolkit
