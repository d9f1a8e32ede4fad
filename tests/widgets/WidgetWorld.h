// The widgets' test world: the harness's screen at 1024 x 768 with the demo board's fonts, a
// navy page, property lists made from style rows, and an owner callback that records events.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "gui/GuiHarness.h"
#include "toolkit/DemoBoardImage.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/text/GuiFonts.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/input/PointerDispatcher.h"

namespace vexo::test {

struct OwnerEvent {
  toolkit::NodeDescriptor *descriptor;
  UINT32 code;
  VOID *detail;
};

class WidgetWorld : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    InstallDemoImagePackage(platform());
    if (HasFatalFailure()) return;
    SetUpScreen();
    ASSERT_EQ(toolkit::LoadGuiFonts(), EFI_SUCCESS);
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
    std::vector<toolkit::StyleRow> block(rows);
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
    events().push_back({descriptor, record != nullptr ? record[0] : 0, detail});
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
