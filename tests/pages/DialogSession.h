// The graphical session on the demo board for the dialog tests: setup entered as DEL does, with
// the test's steps run after the passes of whatever loop runs (a dialog's modal loop too), and
// lookups of the message box's buttons and the stored "Setup" bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/GuiHarness.h"
#include "board/BoardWorld.h"
#include "board/data/BoardGuids.h"
#include "board/data/SetupFields.h"
#include "boot/options/PlatformLanguages.h"
#include "engine/cache/VariableCache.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/dialogs/MessageBoxLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::test {

using Steps = std::vector<std::function<void()>>;

// Passes that only let queued input through.
inline Steps Idle(int passes) { return Steps(passes, [] {}); }
inline Steps Join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const Steps &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class DialogSession : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    BootDemoBoard(BoardImageBytes());
    // The boot flow's language list, which the temporary strings are written in.
    InitPlatformLanguages();
  }

  bool Shows(const std::string &text) {
    const std::vector<std::string> texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  // The view of the message box's node with the style id, or null when it has none.
  static toolkit::CView *BoxView(UINT32 styleId) {
    toolkit::LayoutNode *node = toolkit::FindNodeById(pages::MessageBoxRoot(), styleId);
    return node != nullptr && node->Widget != nullptr ? node->Widget->GetView() : nullptr;
  }
  static INT32 BoxX(UINT32 styleId) {
    toolkit::CView *view = BoxView(styleId);
    return view != nullptr && view->IsVisible() ? view->GetX() : -1;
  }

  // Clicks the middle of the box's Ok (520) or Cancel (660) button.
  void ClickOk() { Click(585, 551); }
  void ClickCancel() { Click(725, 551); }

  static UINT8 Working(const board::SetupField &field) {
    UINT8 value = 0xEE;
    EXPECT_EQ(ReadCachedValue(field.variable, field.offset, 1, &value, FALSE), EFI_SUCCESS);
    return value;
  }
  static void SetWorking(const board::SetupField &field, UINT8 value) {
    ASSERT_EQ(WriteCachedValue(field.variable, field.offset, 1, &value), EFI_SUCCESS);
  }
  UINT8 Stored(const board::SetupField &field) {
    std::vector<UINT8> bytes(1024);
    UINTN size = bytes.size();
    EFI_GUID guid = board::kSetupVariableGuid;
    EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, nullptr, &size, bytes.data()), EFI_SUCCESS);
    return field.offset < size ? bytes[field.offset] : 0xEE;
  }
};

}  // namespace vexo::test
