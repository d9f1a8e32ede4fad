/*
 * Runs the modal text boxes to their end with keys typed by the fixture's timer, then checks the
 * answer, the key that closed the box and what was drawn. The simple call takes a layout number,
 * while the full call also takes button texts and exit keys. The progress box does not wait for an
 * answer, so its test opens, updates and closes it through one handle with the operation codes 1,
 * 2 and 3.
 */
#include "TextFixture.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/TextPopupState.h"

namespace vexo::test {
namespace {

class MessageBoxTest : public TextFixture {};

TEST_F(MessageBoxTest, ScriptedKeysAnswerTheBox) {
  struct Case {
    UINT8 layout;
    std::vector<ScriptKey> keys;
    UINT8 answer;
  } cases[] = {
      {2, {{0, CHAR_CARRIAGE_RETURN}}, 0},
      {2, {{SCAN_RIGHT, 0}, {0, CHAR_CARRIAGE_RETURN}}, 1},
      {2, {{SCAN_ESC, 0}}, 1},
      {1, {{SCAN_RIGHT, 0}, {0, CHAR_CARRIAGE_RETURN}}, 0},    // one button ignores the arrows
      {0, {{0, CHAR_CARRIAGE_RETURN}, {SCAN_ESC, 0}}, 1},      // no buttons: only escape ends it
  };
  for (const Case &c : cases) {
    ScriptFrom(c.keys);
    UINT8 answer = 0;
    EXPECT_EQ(ShowTextMessage(u"Notice", u"Disk check finished.", c.layout, &answer), EFI_SUCCESS);
    EXPECT_EQ(answer, c.answer) << "layout " << (int)c.layout;
    // The box has to outlast the whole script. For layout 0 this proves that Enter did not close
    // it, because escape was typed second.
    EXPECT_EQ(KeysTyped(), c.keys.size());
    EXPECT_EQ(gTextPopups.Input, nullptr);
  }
}

TEST_F(MessageBoxTest, BoxIsDrawnWithItsTextAndButtons) {
  ScriptFrom({{0, CHAR_CARRIAGE_RETURN}});
  gPostState = 5;  // the screen is saved and put back
  UINT8 answer = 0;
  std::string shown;
  ASSERT_EQ(ShowTextMessage(u"Notice", u"Disk check finished.", 3, &answer), EFI_SUCCESS);
  EXPECT_EQ(Screen().find("Disk"), std::string::npos);  // restored after the box
  // The box is gone from the screen by now, so its drawing is checked in the transcript, which
  // keeps what was written to the console earlier.
  EXPECT_NE(console().Text().Transcript().find(u"Disk check finished."), std::u16string::npos);
  EXPECT_NE(console().Text().Transcript().find(u" Notice "), std::u16string::npos);
  EXPECT_NE(console().Text().Transcript().find(u"Yes"), std::u16string::npos);
}

TEST_F(MessageBoxTest, ExitKeysEndTheBoxWithTheKey) {
  const ExitKeyRecord exits[] = {{SCAN_F1, 0, 0}, {SCAN_F2, 0, 0}};
  ScriptFrom({{SCAN_F2, 0}});
  // Starts at 7, a value not expected from the call, so the 255 below must have been written by
  // it.
  UINT8 result = 7;
  ExitKeyRecord key{};
  EXPECT_EQ(ShowTextMessageBox(u"Title", u"Press F1 or F2", nullptr, 0, 0, nullptr, 0, exits, 2, &result, &key),
            EFI_SUCCESS);
  EXPECT_EQ(key.ScanCode, SCAN_F2);
  EXPECT_EQ(result, 255);  // ended by a key, not by a button

  // The focus begins at index 0, so two presses of the right arrow reach the third button, index
  // 2.
  const EFI_STRING_ID ids[] = {56, 57, 58};
  ScriptFrom({{SCAN_RIGHT, 0}, {SCAN_RIGHT, 0}, {0, CHAR_CARRIAGE_RETURN}});
  EXPECT_EQ(ShowTextMessageBox(u"Title", u"Pick", u"footer", 1, 4, ids, 3, nullptr, 0, &result, &key), EFI_SUCCESS);
  EXPECT_EQ(result, 2);

  ScriptFrom({{0, u'x'}});
  EXPECT_EQ(ShowTextMessageBox(u"Title", u"Any key", nullptr, 0, 0, nullptr, 0, nullptr, 0, &result, &key),
            EFI_SUCCESS);  // no buttons, no exit keys: any key
}

TEST_F(MessageBoxTest, BadArgumentsAreRefused) {
  UINT8 result = 0;
  const EFI_STRING_ID ids[5] = {56, 56, 56, 56, 56};
  EXPECT_EQ(ShowTextMessageBox(u"T", nullptr, nullptr, 0, 1, nullptr, 0, nullptr, 0, &result, nullptr),
            EFI_INVALID_PARAMETER);
  // Layout 4 takes its button texts from the id array, so a null array is an invalid parameter,
  // while an array of five is refused as unsupported.
  EXPECT_EQ(ShowTextMessageBox(u"T", u"M", nullptr, 0, 4, nullptr, 0, nullptr, 0, &result, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(ShowTextMessageBox(u"T", u"M", nullptr, 0, 4, ids, 5, nullptr, 0, &result, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(ShowTextMessage(u"T", nullptr, 1, &result), EFI_INVALID_PARAMETER);
}

TEST_F(MessageBoxTest, ProgressBoxFollowsThePercentage) {
  hii_.Set(118, u"");
  hii_.Set(119, u"");
  VOID *box = nullptr;
  ExitKeyRecord key{};
  ASSERT_EQ(ShowTextProgressBox(1, u"Flash", u"Writing", u"Do not power off", 0, &box, &key), EFI_SUCCESS);
  ASSERT_NE(box, nullptr);
  // The key is queued before the update because the update itself polls the keyboard and hands a
  // waiting key back.
  Press(0, u'q');
  EXPECT_EQ(ShowTextProgressBox(2, nullptr, nullptr, nullptr, 99, &box, &key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, u'q');
  const std::string screen = Screen();
  EXPECT_NE(screen.find("99%"), std::string::npos);
  // Closing also nulls the caller's handle. An update through a null handle is then refused, as
  // the last call shows.
  EXPECT_EQ(ShowTextProgressBox(3, nullptr, nullptr, nullptr, 0, &box, &key), EFI_SUCCESS);
  EXPECT_EQ(box, nullptr);
  VOID *none = nullptr;
  EXPECT_EQ(ShowTextProgressBox(2, nullptr, nullptr, nullptr, 5, &none, &key), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace vexo::test
