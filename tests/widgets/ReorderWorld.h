// The reorderable containers' test world: items of a size made under a container view, pointer
// drags through the host pointer in virtual time (press, moves 10 ms apart, release), and the
// focus chain read back.
#pragma once

#include <vector>

#include "WidgetHarness.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/GuiClock.h"

namespace vexo::test {

class ReorderWorld : public WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    toolkit::TscTicksPerSecond();
  }
  // A focusable item in the focus chain under the view.
  toolkit::CSetupItem *AddItem(toolkit::CView *under, INT32 width, INT32 height) {
    toolkit::RefPtr<toolkit::CSetupItem> item = toolkit::CSetupItem::Make(under);
    item->GetView()->SetWidth(width);
    item->GetView()->SetHeight(height);
    item->SetFocusable(TRUE);
    item->SetState(toolkit::kItemNormal);
    item->RefreshFocusEntry();
    return item.Get();
  }
  // Presses the view's middle, moves by (dx, dy) in the given steps, then releases (unless
  // asked to stop before the release).
  void Drag(const toolkit::CView *view, INT32 dx, INT32 dy, int steps = 4, bool release = true) {
    x_ = view->GetAbsoluteX() + view->GetWidth() / 2;
    y_ = view->GetAbsoluteY() + view->GetHeight() / 2;
    Press(x_, y_);
    PassUntilIdle();
    for (int i = 1; i <= steps; ++i) {
      Advance(10);
      Move(x_ + dx * i / steps, y_ + dy * i / steps);
      PassUntilIdle();
    }
    x_ += dx, y_ += dy;
    if (release) Drop();
  }
  void Drop() {
    Release(x_, y_);
    PassUntilIdle();
    Pass();
  }
  static std::vector<toolkit::CView *> Chain() {
    std::vector<toolkit::CView *> chain;
    for (const toolkit::FocusEntry *e = toolkit::GetFocusManager()->GetFirstEntry(); e != nullptr; e = e->Next) {
      chain.push_back(e->View);
    }
    return chain;
  }
  static std::vector<toolkit::CView *> Children(const toolkit::CView *view) {
    std::vector<toolkit::CView *> children;
    for (toolkit::CView *c = view->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) children.push_back(c);
    return children;
  }

  INT32 x_ = 0, y_ = 0;
};

}  // namespace vexo::test
