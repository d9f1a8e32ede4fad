/*
 * Keeps deferred-update objects in a doubly linked list threaded through the objects themselves; a
 * request only sets flags here.
 */
#include "toolkit/anim/ViewListener.h"

#include "toolkit/repaint/InvalidationList.h"

namespace vexo::toolkit {

CViewListener::CViewListener() {
  list_ = GetInvalidationList();
  if (list_ == nullptr) return;  // no list: the object's updates never run
  next_ = list_->Head;
  if (next_ != nullptr) next_->previous_ = this;
  list_->Head = this;
}

CViewListener::~CViewListener() { Unlink(); }

void CViewListener::Release() {
  if (--references_ == 0) delete this;
}

VOID CViewListener::RequestUpdate() {
  pending_ = TRUE;
  if (list_ != nullptr) list_->FlushRequested = TRUE;
}

void CViewListener::Unlink() {
  if (list_ == nullptr) return;
  if (previous_ != nullptr) {
    previous_->next_ = next_;
  } else if (list_->Head == this) {
    // Without a previous node this object is the head, so the head moves on.
    list_->Head = next_;
  }
  if (next_ != nullptr) next_->previous_ = previous_;
  previous_ = next_ = nullptr;
  // A second Unlink, such as the destructor's after an explicit one, then returns at once.
  list_ = nullptr;
}

}  // namespace vexo::toolkit
