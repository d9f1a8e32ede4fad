/*
 * Pins the UTF-16 string helpers with fixed inputs: bounded copy and append, comparison, length,
 * and conversion to and from UTF-8.
 */
#include <gtest/gtest.h>

#include "lib/Utf16.h"

using namespace vexo;

TEST(Utf16, CopyCutsAndTerminates) {
  CHAR16 buf[4];
  // The capacity of 4 counts the terminator, so three characters fit and a false result reports
  // the cut.
  EXPECT_FALSE(StrCopy16(buf, 4, u"abcdef"));
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_TRUE(StrCopy16(buf, 4, u"ab"));
  EXPECT_FALSE(StrCat16(buf, 4, u"cd"));
  EXPECT_EQ(std::u16string(buf), u"abc");
}

TEST(Utf16, CompareAndCaseFold) {
  EXPECT_EQ(StrCmp16(u"abc", u"abc"), 0);
  EXPECT_LT(StrCmp16(u"ab", u"abc"), 0);
  EXPECT_EQ(StriCmp16(u"En-Us", u"en-US"), 0);
  EXPECT_EQ(StrnCmp16(u"en-US", u"en-GB", 3), 0);
  EXPECT_EQ(StrLen16(nullptr), 0u);
  EXPECT_EQ(StrnLen16(u"abcdef", 3), 3u);
}

TEST(Utf16, Utf8RoundTripAndMalformedInput) {
  EXPECT_EQ(Utf8ToUtf16("Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD"), u"Grüß 中");
  EXPECT_EQ(Utf16ToUtf8(u"Grüß 中"), "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD");
  // The literals are split because the hex escape would otherwise take the b as one more digit.
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\xFFFD" u"b");
  EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8"), u"a\xFFFD");         // truncated sequence
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\xFFFD");   // outside the BMP
}
