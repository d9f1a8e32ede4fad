/*
 * Feeds terminal byte strings to a Vt100Decoder and compares the keys it returns. Feed hands back
 * the keys that its bytes complete, while Idle says that nothing more is coming, which settles a
 * pending lone escape. The decoder holds a partial sequence between calls, so the table test makes
 * a new one for each row and the second test keeps one on purpose.
 */
#include <gtest/gtest.h>

#include "console/Vt100Keys.h"

namespace vexo::host {
namespace {

TEST(Vt100KeysTest, SequencesAndBytesBecomeUefiKeys) {
  const struct {
    const char *bytes;
    UINT16 scanCode;
    CHAR16 character;
    // Control byte 0x18 is expected as the letter x (0x18 + 0x60 = 0x78) with left Ctrl down,
    // while carriage return, tab and 0x7F have characters of their own and no shift state.
    UINT32 shift;
  } cases[] = {
      {"\x1b[A", SCAN_UP, 0, 0},         {"\x1bOB", SCAN_DOWN, 0, 0},      {"\x1b[C", SCAN_RIGHT, 0, 0},
      {"\x1b[H", SCAN_HOME, 0, 0},       {"\x1b[4~", SCAN_END, 0, 0},      {"\x1b[3~", SCAN_DELETE, 0, 0},
      {"\x1b[6~", SCAN_PAGE_DOWN, 0, 0}, {"\x1bOQ", SCAN_F2, 0, 0},        {"\x1b[12~", SCAN_F2, 0, 0},
      {"\x1b[19~", SCAN_F8, 0, 0},       {"\x1b[21~", SCAN_F10, 0, 0},     {"\x1b[24~", SCAN_F12, 0, 0},
      {"\r", 0, CHAR_CARRIAGE_RETURN, 0}, {"\x7f", 0, CHAR_BACKSPACE, 0},  {"\t", 0, CHAR_TAB, 0},
      {"a", 0, u'a', 0},                 {"\x18", 0, u'x', EFI_LEFT_CONTROL_PRESSED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    Vt100Decoder decoder;
    const std::vector<ParsedKey> keys = decoder.Feed(c.bytes);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].scanCode, c.scanCode);
    EXPECT_EQ(keys[0].unicodeChar, c.character);
    EXPECT_EQ(keys[0].shiftState, c.shift);
    // An empty result shows that no bytes were held back to surface later as an extra key.
    EXPECT_TRUE(decoder.Idle().empty());
  }
}

// A sequence split over two reads completes on the second; a lone Esc is the Esc key only
// once nothing follows it; an unknown sequence is skipped whole.
TEST(Vt100KeysTest, SplitSequencesLoneEscapeAndUnknownSequences) {
  Vt100Decoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1b[1").empty());
  std::vector<ParsedKey> keys = decoder.Feed("5~x");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].scanCode, SCAN_F5);
  EXPECT_EQ(keys[1].unicodeChar, u'x');

  EXPECT_TRUE(decoder.Feed("\x1b").empty());
  keys = decoder.Idle();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].scanCode, SCAN_ESC);

  keys = decoder.Feed("\x1b[99zq");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].unicodeChar, u'q');
}

}  // namespace
}  // namespace vexo::host
