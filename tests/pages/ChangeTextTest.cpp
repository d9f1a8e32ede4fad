// The value texts of the setting-change lists.
#include <gtest/gtest.h>

#include <string>

#include "PlatformFixture.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "pages/changes/ChangeText.h"

namespace vexo::pages {
namespace {

class ChangeText : public test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    gBS = st()->BootServices;
  }
};

TEST_F(ChangeText, FormatNumberInBothBases) {
  struct Case {
    UINTN base;
    UINT64 value;
    std::u16string text;
  } cases[] = {
      {16, 31, u"1f"},
      {16, 32, u"20"},
      {10, 31, u"31"},
      {10, 0xFFFFFFFFull, u"-1"},                   // signed decimal of the low 32 bits
      {10, 0x100000005ull, u"5"},
      {16, 0xFFFFFFFFFFFFFFFFull, u"ffffffffffffffff"},  // the widest value fits the 21 characters
      {2, 7, u"7"},                                  // any other base is decimal
  };
  for (const Case &c : cases) {
    CHAR16 *text = FormatNumber(c.base, c.value);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), c.text) << c.base << " " << c.value;
    FreeAndClear(&text);
  }
}

TEST_F(ChangeText, TrimLeadingSpacesMovesTheRestDown) {
  CHAR16 text[] = u"   Fan Speed";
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
