// The edit-box dialog in a session on the demo board: typed text committed by Enter and by Ok
// into the caller's buffer within its length, Cancel and Esc leaving the buffer, and the default
// title and prompt.
#include <uefi/SimpleText.h>

#include "DialogSession.h"
#include "lib/Utf16.h"
#include "pages/editbox/EditBox.h"

using namespace vexo;
using namespace vexo::test;
using namespace vexo::toolkit;

namespace {

enum class End { Enter, ClickOk, ClickCancel, Esc };

struct EditCase {
  const char *name;
  // Counted in characters without the terminator: a length of 3 cuts "abcde" to "abc", and 10 plus
  // a terminator still fits the test's 16-element buffer.
  UINTN length;
  End end;
  // What the buffer holds after setup has ended; "ab" is the starting text, so it means nothing
  // was committed.
  const char16_t *result;
};

class EditBox : public DialogSession, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditBox, CommitsWithinTheLengthOrLeavesTheBuffer) {
  const EditCase &c = GetParam();
  // The steps capture this by reference, so it must outlive EnterSetup. Typed keys append to the
  // starting text: c, d and e turn "ab" into "abcde".
  CHAR16 buffer[16] = u"ab";
  bool titled = false, running = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        // No title or prompt is passed, so the defaults checked in the next step appear.
        pages::ShowEditBox(nullptr, 0, 0, buffer, c.length);
      }},
      {[&] {
        // Sampled while the dialog is open, because the flag has to be clear again by the end.
        running = gToolkit.Pages.ModalDialogRunning;
        titled = Shows("Edit Box") && Shows("Please input..............");
        Key(0, u'c');
      }},
      {[&] { Key(0, u'd'); }},
      {[&] { Key(0, u'e'); }},
      {[&] {
        switch (c.end) {
          case End::Enter: Key(0, CHAR_CARRIAGE_RETURN); break;
          // Points in this dialog's own layout; the fixture's ClickOk and ClickCancel aim at the
          // message box's buttons.
          case End::ClickOk: Click(535, 543); break;
          case End::ClickCancel: Click(675, 543); break;
          case End::Esc: Key(SCAN_ESC); break;
        }
      }},
      Idle(4),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(running);
  EXPECT_TRUE(titled) << Dump();
  EXPECT_EQ(std::u16string((const char16_t *)buffer), std::u16string(c.result));
  // Holds for all four endings, the cancelling ones included.
  EXPECT_FALSE(gToolkit.Pages.ModalDialogRunning);
}

INSTANTIATE_TEST_SUITE_P(Ends, EditBox,
                         ::testing::Values(EditCase{"EnterCommits", 10, End::Enter, u"abcde"},
                                           EditCase{"OkCommits", 10, End::ClickOk, u"abcde"},
                                           EditCase{"TheLengthBoundsTheCopy", 3, End::Enter, u"abc"},
                                           EditCase{"CancelKeeps", 10, End::ClickCancel, u"ab"},
                                           EditCase{"EscKeeps", 10, End::Esc, u"ab"}),
                         [](const ::testing::TestParamInfo<EditCase> &p) { return std::string(p.param.name); });

}  // namespace
