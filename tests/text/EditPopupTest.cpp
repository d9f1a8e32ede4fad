/*
 * Feeds scripted keys to ShowTextEntryDialog and checks its status and the caller's buffers. The
 * fixture registers the strings and offers two fields, a port preset to 80 and an empty secret,
 * which the tests share as starting state.
 */
#include "TextFixture.h"
#include "engine/text/PostTextPopups.h"

namespace vexo::test {
namespace {

class EditPopupTest : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    hii_.Set(300, u"Network");
    hii_.Set(301, u"Port");
    hii_.Set(302, u"Secret");
  }
  CHAR16 port_[5] = u"80";
  CHAR16 secret_[9] = u"";
  // The 4 and 8 are one below the array sizes, which leaves room for the terminating null.
  TextEntryItem items_[2] = {{301, 4, 1, 0, {}, port_}, {302, 8, 0, 1, {}, secret_}};
};

TEST_F(EditPopupTest, FiltersLimitsAndAcceptance) {
  // Port: a letter is refused, digits beyond the maximum run the invalid-key hook and are dropped.
  ScriptFrom({{0, CHAR_BACKSPACE}, {0, CHAR_BACKSPACE}, {0, u'a'}, {0, u'8'}, {0, u'0'}, {0, u'8'}, {0, u'0'},
              {0, u'9'}, {0, CHAR_CARRIAGE_RETURN}, {0, u'p'}, {0, u'w'}, {0, CHAR_CARRIAGE_RETURN}});
  EXPECT_EQ(ShowTextEntryDialog(nullptr, 300, items_, 2, nullptr), EFI_SUCCESS);
  // Two backspaces clear the preset "80" before 8080 is typed; the first return moves on to the
  // secret.
  EXPECT_EQ(std::u16string(port_), u"8080");
  EXPECT_EQ(std::u16string(secret_), u"pw");
  EXPECT_EQ(console().Text().Transcript().find(u"pw"), std::u16string::npos);  // the password is shown as '*'
}

TEST_F(EditPopupTest, EscapeLeavesTheBuffersUnchanged) {
  ScriptFrom({{0, u'1'}, {0, u'2'}, {SCAN_ESC, 0}});
  EXPECT_EQ(ShowTextEntryDialog(nullptr, 300, items_, 2, nullptr), EFI_ABORTED);
  EXPECT_EQ(std::u16string(port_), u"80");
}

TEST_F(EditPopupTest, BadDialogsAreRefused) {
  items_[1].Buffer = nullptr;
  EXPECT_EQ(ShowTextEntryDialog(nullptr, 300, items_, 2, nullptr), EFI_INVALID_PARAMETER);
  // Restored so that only the title id, which SetUp never registers, can fail the second call.
  items_[1].Buffer = secret_;
  EXPECT_EQ(ShowTextEntryDialog(nullptr, 0xFFFF, items_, 2, nullptr), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace vexo::test
