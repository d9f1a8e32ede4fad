/*
 * Shows boxes that close by themselves and advances the virtual clock past their deadline. The
 * engine's TimedBox pointer tells whether a box is still up, and the screen text confirms it.
 */
#include "TextFixture.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/TextPopupState.h"

namespace vexo::test {
namespace {

class TimedBoxTest : public TextFixture {};

TEST_F(TimedBoxTest, BoxExpiresInVirtualTime) {
  gPostState = 5;
  EFI_EVENT event = nullptr;
  ASSERT_EQ(ShowTimedTextBox(u"Wait", u"Closing soon", 3, &event), EFI_SUCCESS);
  EXPECT_NE(event, nullptr);
  EXPECT_NE(Screen().find("Closing soon"), std::string::npos);
  // The limits are in microseconds: the box is still up after 2.9 s and gone within the next 0.2
  // s, which brackets its 3 s.
  EXPECT_FALSE(RunUntil([] { return gTextPopups.TimedBox == nullptr; }, 2900000));
  EXPECT_TRUE(RunUntil([] { return gTextPopups.TimedBox == nullptr; }, 200000));
  EXPECT_EQ(Screen().find("Closing soon"), std::string::npos);
}

TEST_F(TimedBoxTest, ZeroSecondsStays) {
  EFI_EVENT event = nullptr;
  ASSERT_EQ(ShowTimedTextBox(u"Wait", u"Stays up", 0, &event), EFI_SUCCESS);
  // The condition is never true, so this just lets 5 s pass.
  EXPECT_TRUE(RunUntil([] { return false; }, 5000000) == false);
  EXPECT_NE(gTextPopups.TimedBox, nullptr);
  EXPECT_NE(Screen().find("Stays up"), std::string::npos);
}

}  // namespace
}  // namespace vexo::test
