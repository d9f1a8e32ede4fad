// The pointer over the on-screen keyboard: the keyboard takes it, so the GUI sees no button
// events there. This program defines the keyboard bridge's pointer check itself (a keyboard
// shown over the bottom-right corner of the screen) in place of the pending one.
#include <gtest/gtest.h>

#include "GuiHarness.h"
#include "InputScene.h"
#include "toolkit/input/InputNeeds.h"

namespace vexo::toolkit {
BOOLEAN IsPointerOverKeyboard(INT32 X, INT32 Y) { return X > 600 && Y > 500 ? TRUE : FALSE; }
}  // namespace vexo::toolkit

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class KeyboardOverlap : public GuiHarness {};

TEST_F(KeyboardOverlap, ThePointerOverTheKeyboardProducesNoButtonEvents) {
  Log log;
  RefPtr<NavigatingPage> page = MakePage(1024, 768);
  // An item that reaches under the keyboard.
  RefPtr<RecordingItem> item = PlaceItem(page->GetView(), "item", log, 500, 400, 400, 300);
  FocusViewInListeners(Manager(), item->GetView());
  PassUntilIdle();
  log.clear();
  Click(800, 600);
  PassUntilIdle();
  // Each reading there is a plain move.
  ASSERT_FALSE(log.empty());
  for (const std::string &line : log) EXPECT_EQ(line, "item enter 300,200");
  EXPECT_FALSE(Manager()->PrimaryHeld);
  log.clear();
  Click(550, 450);
  PassUntilIdle();
  EXPECT_EQ(log, (Log{"item enter 50,50", "item down 50,50", "item up 50,50", "item click 50,50", "item enter 50,50"}));
  item.Reset();
  page.Reset();
}

}  // namespace
