// A page for the input tests: a root view whose widget walks the focus chain on the arrow and
// Tab actions (as the pages' containers do), and recording items under it.
#pragma once

#include <string>
#include <vector>

#include "engine/text/EngineAction.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::test {

using Log = std::vector<std::string>;

// Logs the events that reach it, with coordinates relative to its view; takes the key
// actions it is given.
class RecordingItem : public toolkit::CWidget {
 public:
  static toolkit::RefPtr<RecordingItem> Make(toolkit::CView *parent, std::string name, Log &log) {
    auto *item = new RecordingItem(std::move(name), log);
    item->CreateView(parent);
    return toolkit::RefPtr<RecordingItem>::Adopt(item);
  }
  void OnPrimaryDown(INT32 x, INT32 y, UINT32, toolkit::CView *) override { Add("down", x, y); }
  void OnPrimaryUp(INT32 x, INT32 y, UINT32, toolkit::CView *) override { Add("up", x, y); }
  void OnClick(INT32 x, INT32 y, UINT32, toolkit::CView *) override { Add("click", x, y); }
  void OnClickedElsewhere(INT32 x, INT32 y, UINT32, toolkit::CView *) override { Add("elsewhere", x, y); }
  void OnDrag(INT32 x, INT32 y, UINT32, toolkit::CView *) override { Add("drag", x, y); }
  void OnPointerEnter(INT32 x, INT32 y, UINT32, toolkit::CView *) override { Add("enter", x, y); }
  void OnPointerLeave(INT32 x, INT32 y, UINT32, toolkit::CView *) override { log_.push_back(name_ + " leave"); }
  void OnFocusGained() override { log_.push_back(name_ + " gained"); }
  void OnFocusLost() override { log_.push_back(name_ + " lost"); }
  BOOLEAN OnKey(UINT32 action) override {
    log_.push_back(name_ + " key " + std::to_string(action));
    for (UINT32 a : takes)
      if (a == action) return TRUE;
    return FALSE;
  }
  std::vector<UINT32> takes;

 private:
  RecordingItem(std::string name, Log &log) : name_(std::move(name)), log_(log) {}
  void Add(const char *what, INT32 x, INT32 y) {
    log_.push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::string name_;
  Log &log_;
};

// The page: Up and Shift+Tab focus the previous entry, Down and Tab the next one.
class NavigatingPage : public toolkit::CWidget {
 public:
  static toolkit::RefPtr<NavigatingPage> Make() {
    auto *page = new NavigatingPage();
    page->CreateView(nullptr);
    return toolkit::RefPtr<NavigatingPage>::Adopt(page);
  }
  BOOLEAN OnKey(UINT32 action) override {
    UINT32 direction = 0;
    if (action == (UINT32)EngineAction::Down || action == (UINT32)EngineAction::NextField) direction = toolkit::kFocusNext;
    if (action == (UINT32)EngineAction::Up || action == (UINT32)EngineAction::PreviousField) direction = toolkit::kFocusPrevious;
    toolkit::CFocusManager *focus = toolkit::GetFocusManager();
    if (direction == 0 || focus == nullptr) return FALSE;
    if (toolkit::CView *target = focus->GetNavigationTarget(direction)) focus->FocusView(target);
    return TRUE;
  }

 private:
  NavigatingPage() = default;
};

// Makes the page the dispatcher's root view at the screen's size.
inline toolkit::RefPtr<NavigatingPage> MakePage(INT32 width, INT32 height) {
  toolkit::RefPtr<NavigatingPage> page = NavigatingPage::Make();
  page->GetView()->SetWidth(width);
  page->GetView()->SetHeight(height);
  toolkit::GetPointerDispatcher()->PushRootView(page->GetView());
  return page;
}

// An item at the rectangle, a pointer target with an enabled focus entry.
inline toolkit::RefPtr<RecordingItem> PlaceItem(toolkit::CView *parent, const std::string &name, Log &log, INT32 x,
                                                INT32 y, INT32 width, INT32 height) {
  toolkit::RefPtr<RecordingItem> item = RecordingItem::Make(parent, name, log);
  toolkit::CView *view = item->GetView();
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  view->SetPointerTarget(TRUE);
  toolkit::SetFocusChainInListeners(toolkit::GetGuiManager(), view, TRUE);
  return item;
}

}  // namespace vexo::test
