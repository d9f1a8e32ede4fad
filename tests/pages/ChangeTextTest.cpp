// The value texts of the setting-change lists.
#include <gtest/gtest.h>

#include <string>

#include "PlatformFixture.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "pages/changes/ChangeText.h"

namespace vexo::pages {
namespace {

// Checks number formatting and in-place trimming of leading blanks against fixed expected texts.
// The number cases run through one table, and each returned text is released before the next case;
// the trimming cases work on writable local arrays.
class ChangeText : public test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The base set-up has to run first, as the boot services are taken from the platform's system
    // table.
    gBS = st()->BootServices;
  }
};

TEST_F(ChangeText, FormatNumberInBothBases) {
  struct Case {
    UINTN base;
    UINT64 value;
    // Width in bytes, with 0 for unsigned: 0xFF at width 1 reads as -1, and at width 2 only the
    // low 0x8000 counts, giving -32768.
    UINTN signedWidth;
    std::u16string text;
  } cases[] = {
      {16, 31, 0, u"1f"},
      {16, 32, 0, u"20"},
      {10, 31, 0, u"31"},
      {10, 0xFFFFFFFFull, 0, u"4294967295"},  // unsigned: the whole value
      {10, 0x100000005ull, 0, u"4294967301"},
      {10, 0xFFFFFFFFFFFFFFFFull, 0, u"18446744073709551615"},  // the widest value fits 21 characters
      {16, 0xFFFFFFFFFFFFFFFFull, 0, u"ffffffffffffffff"},
      {10, 0xFF, 1, u"-1"},                   // signed one-byte question
      {10, 0x7F, 1, u"127"},
      {10, 0xFFFFFFFFFFFF8000ull, 2, u"-32768"},  // only the question's width counts
      {10, 0x8000000000000000ull, 8, u"-9223372036854775808"},
      {2, 7, 0, u"7"},  // any other base is decimal
  };
  for (const Case &c : cases) {
    CHAR16 *text = FormatNumber(c.base, c.value, c.signedWidth);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), c.text) << c.base << " " << c.value;
    // The caller owns the returned text.
    FreeAndClear(&text);
  }
}

TEST_F(ChangeText, TrimLeadingSpacesMovesTheRestDown) {
  CHAR16 text[] = u"   Fan Speed";
  // The result is the length passed in, 12, not the 9 characters left after the three blanks go.
  EXPECT_EQ(TrimLeadingSpaces(text, 12), 12u);
  EXPECT_EQ(std::u16string(text), u"Fan Speed");
  CHAR16 blanks[] = u"   ";
  TrimLeadingSpaces(blanks, 3);
  EXPECT_EQ(blanks[0], 0);
  CHAR16 none[] = u"Boot";
  TrimLeadingSpaces(none, 4);
  EXPECT_EQ(std::u16string(none), u"Boot");
}

}  // namespace
}  // namespace vexo::pages
