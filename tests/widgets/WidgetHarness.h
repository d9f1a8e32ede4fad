// The widgets' test harness: the harness's screen at 1024 x 768 with a navy page, the pointer
// dispatch and focus manager on it, property lists made from style rows, and an owner callback
// that records events (with the detail's first word).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "gui/GuiHarness.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/items/SetupItem.h"

namespace vexo::test {

struct OwnerEvent {
  toolkit::NodeDescriptor *descriptor;
  UINT32 code;
  VOID *detail;
  std::optional<UINT32> detailWord;  // read while the callback runs
};

// A container stand-in: an item that records the messages its children send it.
class RecordingItem : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<RecordingItem> Make(toolkit::CView *parent) {
    auto *item = new RecordingItem();
    item->Build(parent);
    return toolkit::RefPtr<RecordingItem>::Adopt(item);
  }
  void OnMessage(UINT32 message) override { messages.push_back(message); }
  std::vector<UINT32> messages;
};

class WidgetHarness : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    ContentView()->SetBackgroundColor(0xFF0B1533);
    toolkit::GetPointerDispatcher()->PushRootView(ContentView());
    events().clear();
  }
  void TearDown() override {
    // The items free their pool blocks as they go: they go while the platform is there.
    if (toolkit::CView *content = ContentView()) {
      while (content->GetFirstChild() != nullptr) content->RemoveChild(content->GetFirstChild());
    }
    for (toolkit::PropertyRecord *list : lists_) toolkit::FreePropertyList(list);
    lists_.clear();
    GuiHarness::TearDown();
  }

  // A property list from rows of one style (the end row is added); freed at the end.
  const toolkit::PropertyRecord *Props(std::initializer_list<toolkit::StyleRow> rows) {
    return Props(std::vector<toolkit::StyleRow>(rows));
  }
  const toolkit::PropertyRecord *Props(std::vector<toolkit::StyleRow> block) {
    block.push_back(toolkit::StyleEnd(1));
    toolkit::PropertyRecord *list = nullptr;
    toolkit::BuildPropertyList(&list, block);
    lists_.push_back(list);
    return list;
  }
  static toolkit::StyleRow P(UINT32 property, UINT32 value) { return toolkit::StyleValue(1, property, value); }

  static std::vector<OwnerEvent> &events() {
    static std::vector<OwnerEvent> recorded;
    return recorded;
  }
  static VOID RecordEvent(toolkit::NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
    std::optional<UINT32> word;
    if (detail != nullptr) word = *static_cast<const UINT32 *>(detail);
    events().push_back({descriptor, record != nullptr ? record[0] : 0, detail, word});
  }
  std::vector<UINT32> EventCodes() const {
    std::vector<UINT32> codes;
    for (const OwnerEvent &e : events()) codes.push_back(e.code);
    return codes;
  }

  toolkit::NodeDescriptor descriptor_{};

 private:
  std::vector<toolkit::PropertyRecord *> lists_;
};

}  // namespace vexo::test
