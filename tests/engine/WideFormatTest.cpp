/*
 * Checks the wide-character formatter and the lookup of status code names against fixed expected
 * text. The directive checks go through a helper with a 128-character buffer and compare whole
 * strings, while the truncation checks call the formatter directly to see the returned length and
 * what a small buffer holds afterwards. The status checks walk a table in which a null name means
 * that the lookup must return null.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/format/StatusNames.h"
#include "engine/format/WideFormat.h"

using namespace vexo;

namespace {

constexpr EFI_GUID kGuid = {0x7b59104a, 0xc00d, 0x4158, {0x87, 0xff, 0xf0, 0x4d, 0x63, 0x96, 0xa9, 0x15}};

template <class... A>
std::u16string Format(const CHAR16 *format, const A &...args) {
  CHAR16 buffer[128];
  FormatWideTextN(buffer, 128, format, args...);
  return buffer;
}

}  // namespace

TEST(WideFormat, Directives) {
  EXPECT_EQ(Format(u"%r", EFI_NOT_FOUND), u"EFI_NOT_FOUND");
  // 35 is 0x23: a status printed by number appears in hex and without its error bit.
  EXPECT_EQ(Format(u"%r", EncodeError(35)), u"Status Code(23)");
  EXPECT_EQ(Format(u"%r", EFI_SUCCESS), u"EFI_SUCCESS");
  EXPECT_EQ(Format(u"%r", EFI_WARN_STALE_DATA), u"Status Code(5)");
  EXPECT_EQ(Format(u"%5d|", 42), u"   42|");
  EXPECT_EQ(Format(u"%05x", 255), u"000ff");
  // Zero padding goes in front of the sign: "-42" has three characters, so two zeros come before
  // the minus.
  EXPECT_EQ(Format(u"%05d", -42), u"00-42");
  EXPECT_EQ(Format(u"%X %x", 0xABCu, -1), u"ABC ffffffff");
  EXPECT_EQ(Format(u"%d", 0x1FFFFFFFEll), u"-2");  // only the low 32 bits, signed
  EXPECT_EQ(Format(u"%ld", 0x1FFFFFFFEll), u"8589934590");
  EXPECT_EQ(Format(u"%lx", 0x123456789ABull), u"123456789ab");
  EXPECT_EQ(Format(u"%*d", 4, 7), u"   7");
  EXPECT_EQ(Format(u"%s/%a/%S", u"wide", "ascii", "also"), u"wide/ascii/also");
  EXPECT_EQ(Format(u"%10s|", u"ab"), u"ab|");  // width ignored for strings
  EXPECT_EQ(Format(u"%c%c", u'O', u'K'), u"OK");
  EXPECT_EQ(Format(u"%g", &kGuid), u"7b59104a-c00d-4158-87ff-f04d6396a915");
  EXPECT_EQ(Format(u"%G", &kGuid), u"7B59104A-C00D-4158-87FF-F04D6396A915");
  EXPECT_EQ(Format(u"%p%d", 5), u"p5");  // p consumes no argument
  EXPECT_EQ(Format(u"100%%"), u"100%");
  EXPECT_EQ(Format(u"end%"), u"end");
  EXPECT_EQ(Format(u"%d %s|"), u"0 |");  // missing arguments read as zero
}

TEST(WideFormat, TruncatesInsideItsBuffer) {
  CHAR16 buffer[8];
  for (CHAR16 &c : buffer) c = u'#';
  // The size counts the terminator: 4 leaves three characters and a null at index 3, so the filler
  // at index 4 must survive.
  EXPECT_EQ(FormatWideTextN(buffer, 4, u"abcdef"), 3u);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(buffer[4], u'#');

  EXPECT_EQ(FormatWideTextN(buffer, 6, u"%r", EFI_NOT_FOUND), 5u);  // cut inside a directive
  EXPECT_EQ(std::u16string(buffer), u"EFI_N");
  // A huge width must stop at the buffer's end: five padding spaces fit and the digit is not
  // reached.
  EXPECT_EQ(FormatWideTextN(buffer, 6, u"%2000000000d", 1), 5u);
  EXPECT_EQ(std::u16string(buffer), u"     ");
  EXPECT_EQ(FormatWideTextN(buffer, 1, u"abc"), 0u);
  EXPECT_EQ(buffer[0], 0);

  // Bad arguments give kFormatError, which keeps them apart from the valid empty result of 0
  // above.
  EXPECT_EQ(FormatWideTextN(nullptr, 4, u"a"), kFormatError);
  EXPECT_EQ(FormatWideTextN(buffer, 4, nullptr), kFormatError);
  EXPECT_EQ(FormatWideTextN(buffer, 0, u"a"), kFormatError);

  CHAR16 fixed[6];
  EXPECT_EQ(FormatWideText(fixed, u"%d", 1234567), 5u);
  EXPECT_EQ(std::u16string(fixed), u"12345");
}

TEST(StatusNames, Classes) {
  struct Case {
    EFI_STATUS status;
    const char *name;
  };
  // The top three bits choose the class and the low bits the code within it: code 2 is
  // EFI_NOT_AVAILABLE_YET under 5 << 61 but EFI_DBE_BOF under 3 << 62. Codes 103 and 107 sit just
  // outside the connection errors 104 to 106.
  const Case cases[] = {
      {EFI_WARN_BUFFER_TOO_SMALL, "EFI_WARN_BUFFER_TOO_SMALL"},
      {1ULL << 61, "EFI_WARN_INTERRUPT_SOURCE_PENDING"},
      {(1ULL << 61) | 1, "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"},
      {(5ULL << 61) | 2, "EFI_NOT_AVAILABLE_YET"},
      {(3ULL << 62) | 2, "EFI_DBE_BOF"},
      {EFI_LOAD_ERROR, "EFI_LOAD_ERROR"},
      {EFI_END_OF_MEDIA, "EFI_END_OF_MEDIA"},
      {EncodeError(30), "EFI_UNDEFINED_30"},
      {EncodeError(31), nullptr},
      {EFI_CONNECTION_FIN, "EFI_CONNECTION_FIN"},
      {EFI_CONNECTION_RESET, "EFI_CONNECTION_RESET"},
      {EFI_CONNECTION_REFUSED, "EFI_CONNECTION_REFUSED"},
      {EncodeError(103), nullptr},
      {EncodeError(107), nullptr},
      {EncodeError(0), nullptr},
      {(3ULL << 62) | 3, nullptr},
      {9, nullptr},
  };
  for (const Case &c : cases) {
    const CHAR8 *name = GetStatusName(c.status);
    if (c.name == nullptr) {
      EXPECT_EQ(name, nullptr) << std::hex << c.status;
    } else {
      ASSERT_NE(name, nullptr) << std::hex << c.status;
      EXPECT_STREQ(name, c.name);
    }
  }
}
