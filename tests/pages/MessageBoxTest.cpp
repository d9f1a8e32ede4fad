// The graphical message box in a session on the demo board: its button styles answered by a
// button and by Esc, the two-button layout back for the next preset, the wrappers' reused
// temporary string, and a box inside another modal dialog.
#include <uefi/SimpleText.h>

#include "DialogSession.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hii/HiiStrings.h"
#include "engine/cache/PendingCacheNeeds.h"
#include "lib/Utf16.h"
#include "pages/PagesState.h"
#include "pages/dialogs/DialogStyleRows.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// Drives real message boxes through a setup session and records what is on screen for checks made
// after the session ends. Each test hands EnterSetup a list of steps. A step that opens a box does
// not return until the box is answered, so the steps after it run while that box is up. They look
// at the screen first and then send the key or click that lets the opening step go on.
enum class Input { Enter, Esc, ClickCancel };

// One row pairs a style and the input that answers the box with the expected result; name becomes
// the test's suffix.
struct StyleCase {
  const char *name;
  UINT8 style;
  Input input;
  // 0 for the Ok or Yes button, 1 for the second button or Esc.
  UINT8 answer;
  const char *okText;
  const char *cancelText;  // null: no second button
  // Expected x of the first button: 480 when it stands alone, 520 beside a second one.
  INT32 okX;
};

class MessageBox : public DialogSession, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(MessageBox, AnswersByButtonAndEscAndShowsBothButtonsForTheNextPreset) {
  const StyleCase &c = GetParam();
  // Starts at a value no box answers with, so an answer that was never written fails the check.
  // The flags and the -2 positions start out wrong for the same reason.
  UINT8 answer = 0xEE;
  bool okShown = false, cancelShown = false, textShown = false;
  INT32 okX = -2, cancelX = -2;
  bool activeInside = false, activeAfter = true;
  bool presetTexts = false;
  INT32 presetOkX = -2, presetCancelX = -2;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        MessageBoxById(71, 74, c.style, &answer);
        // Reached only once the box has been answered, by the input sent in the next step.
        activeAfter = gToolkit.Pages.ModalDialogRunning;
      }},
      {[&] {
        activeInside = gToolkit.Pages.ModalDialogRunning;
        textShown = Shows("ERROR") && Shows("Invalid Input Range");
        okShown = Shows(c.okText);
        // Without a second button either usual label counts as shown, so the later check proves
        // that both are absent.
        cancelShown = c.cancelText != nullptr ? Shows(c.cancelText) : Shows("Cancel") || Shows("No");
        // The lone Ok is a node of its own style, not the two-button Ok moved aside.
        okX = BoxX(c.style == kMessageBoxOk ? kMessageBoxOkAloneStyle : kMessageBoxOkStyle);
        cancelX = BoxX(kMessageBoxCancelStyle);
        if (c.input == Input::Enter) Key(0, u'\r');
        if (c.input == Input::Esc) Key(SCAN_ESC);
        if (c.input == Input::ClickCancel) ClickCancel();
      }},
      Idle(6),
      {[&] { AskSaveAndExit(); }},
      {[&] {
        // After an Ok-only case this proves that the hidden second button returns: Ok goes from
        // 480 to 520 and Cancel from -1 to 660.
        presetTexts = Shows("Save & Exit Setup") && Shows("Save configuration and exit?") && Shows("Ok") &&
                      Shows("Cancel");
        presetOkX = BoxX(kMessageBoxOkStyle);
        presetCancelX = BoxX(kMessageBoxCancelStyle);
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(activeInside);
  EXPECT_FALSE(activeAfter);
  EXPECT_TRUE(textShown) << Dump();
  EXPECT_TRUE(okShown);
  EXPECT_EQ(cancelShown, c.cancelText != nullptr);
  EXPECT_EQ(okX, c.okX);
  EXPECT_EQ(cancelX, c.cancelText != nullptr ? 660 : -1);
  EXPECT_EQ(answer, c.answer);
  EXPECT_TRUE(presetTexts) << Dump();
  EXPECT_EQ(presetOkX, 520);
  EXPECT_EQ(presetCancelX, 660);
}

// Esc answers 1 even where Ok is the only button. Styles 0 and 4 both give the Ok and Cancel pair.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBox,
    ::testing::Values(StyleCase{"OkOnlyByOk", kMessageBoxOk, Input::Enter, 0, "Ok", nullptr, 480},
                      StyleCase{"OkOnlyByEsc", kMessageBoxOk, Input::Esc, 1, "Ok", nullptr, 480},
                      StyleCase{"YesNoByYes", kMessageBoxYesNo, Input::Enter, 0, "Yes", "No", 520},
                      StyleCase{"YesNoByNo", kMessageBoxYesNo, Input::ClickCancel, 1, "Yes", "No", 520},
                      StyleCase{"OtherByCancel", 0, Input::ClickCancel, 1, "Ok", "Cancel", 520},
                      StyleCase{"OtherByEsc", 4, Input::Esc, 1, "Ok", "Cancel", 520}),
    [](const ::testing::TestParamInfo<StyleCase> &p) { return std::string(p.param.name); });

// Copies the text before freeing the buffer; a missing string gives an empty result.
std::string OwnString(EFI_STRING_ID id) {
  CHAR16 *text = GetHiiString(kOwnPackageList, id, nullptr);
  std::string s = text != nullptr ? Utf16ToUtf8(std::u16string_view((const char16_t *)text)) : "";
  if (text != nullptr) gBS->FreePool(text);
  return s;
}

TEST_F(DialogSession, ASecondMessageBoxWithTextReusesItsStringId) {
  EFI_STRING_ID first = 0, second = 0;
  bool firstShown = false, secondShown = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        MessageBoxWithText(71, u"The first text", kMessageBoxOk, nullptr);
        first = gPages.MessageBox.WithText.TextId;
        // Opens only after Enter has ended the first box, so both ids are taken in this one step.
        MessageBoxWithText(71, u"The second text", kMessageBoxOk, nullptr);
        second = gPages.MessageBox.WithText.TextId;
      }},
      {[&] {
        firstShown = Shows("The first text");
        Key(0, u'\r');
      }},
      Idle(3),
      {[&] {
        secondShown = Shows("The second text") && !Shows("The first text");
        Key(0, u'\r');
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(firstShown);
  EXPECT_TRUE(secondShown);
  EXPECT_NE(first, 0);
  EXPECT_EQ(first, second);
  // Equal ids alone would not show that the text was replaced, so the string is read back too.
  EXPECT_EQ(OwnString(second), "The second text");
}

TEST_F(DialogSession, ABoxInsideAModalDialogLeavesTheOuterOneRunning) {
  UINT8 outer = 0xEE, inner = 0xEE;
  bool innerShown = false, outerBack = false, outerActive = false, activeAfter = true;
  const MessageBoxTemplate saveValues = MakeMessageBoxTemplate(46, 47);
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        outer = RunMessageBox(&saveValues, 0);
        activeAfter = gToolkit.Pages.ModalDialogRunning;
      }},
      {[&] {
        MessageBoxById(71, 74, kMessageBoxOk, &inner);
        // Runs after the inner box has closed but while the outer one still waits, so the flag
        // must still be set.
        outerActive = gToolkit.Pages.ModalDialogRunning;
      }},
      {[&] {
        // The outer box has a Cancel button, so its absence shows that the inner layout has taken
        // over.
        innerShown = Shows("Invalid Input Range") && !Shows("Cancel");
        Key(0, u'\r');
      }},
      Idle(3),
      {[&] {
        outerBack = Shows("Save configuration?") && Shows("Cancel") && BoxX(kMessageBoxCancelStyle) == 660;
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(innerShown);
  EXPECT_EQ(inner, 0);
  EXPECT_TRUE(outerActive);
  EXPECT_TRUE(outerBack) << Dump();
  EXPECT_EQ(outer, 1);  // the outer box was ended by Esc, not by the inner Ok
  EXPECT_FALSE(activeAfter);
}

}  // namespace

namespace {

// A box shown again over the page draws its veil and its band as the first one did: the hot-key
// help answered, then the Save & Exit box.
TEST_F(DialogSession, ABoxShownASecondTimeDrawsItsVeilAndBandAgain) {
  UINT32 veil[2] = {}, band[2] = {};
  bool secondShown = false;
  auto sample = [&](int i) {
    // This point lies outside the band and the next one inside it.
    veil[i] = ScreenPixel(10, 700);
    band[i] = ScreenPixel(60, 400);
  };
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Key(SCAN_F1);
      }},
      Idle(3),
      {[&] {
        sample(0);
        Key(0, u'\r');
      }},
      Idle(3),
      {[&] { Key(SCAN_F2); }},
      Idle(3),
      {[&] {
        sample(1);
        secondShown = Shows("Load Previous Values");
        Key(SCAN_ESC);
      }},
      Idle(3),
      {[&] { Key(SCAN_ESC); }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(secondShown);
  // The top byte is masked off, so only the 24 colour bits are compared with the constant.
  EXPECT_EQ(band[0] & 0xFFFFFF, kBandColour & 0xFFFFFF);
  EXPECT_EQ(band[1], band[0]);
  EXPECT_EQ(veil[1], veil[0]);
}

}  // namespace
