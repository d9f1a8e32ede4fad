// The listener the containers add to their views: its deferred update calls a member of its
// owner. The owner outlives it (the listener lives on the owner's own view), so it holds no
// reference to the owner.
#pragma once

#include <new>

#include "toolkit/anim/ViewListener.h"
#include "toolkit/view/View.h"

namespace vexo::widgets {

template <class Owner>
class CMemberListener final : public toolkit::CViewListener {
 public:
  using Member = void (Owner::*)();

  // Adds a new listener for the mask to the view (the view keeps the only reference); false
  // when memory ran out.
  static bool Attach(toolkit::CView *view, UINT32 mask, Owner *owner, Member member) {
    return Add(view, mask, owner, member) != nullptr;
  }
  // As Attach, returning the listener (for an owner that removes it again), or null.
  static CMemberListener *Add(toolkit::CView *view, UINT32 mask, Owner *owner, Member member) {
    if (view == nullptr) return nullptr;
    auto *listener = new (std::nothrow) CMemberListener(owner, member);
    if (listener == nullptr) return nullptr;
    view->AddObserver(listener, mask);
    listener->Release();
    return listener;
  }

  void Update() override { (owner_->*member_)(); }

 private:
  CMemberListener(Owner *owner, Member member) : owner_(owner), member_(member) {}
  Owner *owner_;
  Member member_;
};

}  // namespace vexo::widgets
