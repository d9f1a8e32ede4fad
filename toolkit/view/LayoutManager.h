// What a view asks of the object that places its children (the managers are the widgets'):
// lay out again, a child was added or removed, attached to a view, detached from it, and the
// children re-linked in the manager's order.
#pragma once

namespace vexo::toolkit {

class CView;

class CLayoutManager {
 public:
  virtual ~CLayoutManager() = default;
  virtual void Relayout(CView *view) = 0;
  virtual void OnChildAdded(CView *view, CView *child) = 0;
  virtual void OnChildRemoved(CView *view, CView *child) = 0;
  virtual void OnAttached(CView *view) = 0;
  virtual void OnDetached(CView *view) = 0;
  // Re-links the view's children in the manager's own order and lays out again (managers that
  // keep no order do nothing).
  virtual void ApplyOrder(CView *view) {}

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }

 private:
  int references_ = 1;
};

}  // namespace vexo::toolkit
