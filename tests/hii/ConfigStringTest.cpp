/*
 * Checks the configuration string code in both directions: the append functions turn GUIDs, names,
 * bytes and numbers into text that is compared with literals, and the decoders and the parser take
 * such text apart again. The header literal ties the tests together, since the first one shows
 * that the encoder produces it and the parser tests then build their input on it. The append
 * functions add to the end of the string they are given, so a test that reuses one clears it
 * first.
 */
#include <gtest/gtest.h>

#include "lib/ConfigString.h"

using namespace vexo;

namespace {

// {EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9}
constexpr EFI_GUID kSetupGuid = {0xec87d643, 0xeba4, 0x4bb5, {0xa1, 0xe5, 0x3f, 0x3e, 0x36, 0xb2, 0x0d, 0xa9}};
// The GUID's first three fields appear as they lie in little-endian memory: 0xec87d643 becomes
// 43d687ec, 0xeba4 becomes a4eb and 0x4bb5 becomes b54b, while the last eight bytes keep their
// order. NAME has four digits per character, so 'S' is 0053.
constexpr char16_t kHeader[] = u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=00530065007400750070&PATH=7fff0400";

TEST(ConfigString, HeaderIsLowerCaseInMemoryOrder) {
  const UINT8 end[4] = {0x7f, 0xff, 0x04, 0x00};
  std::u16string out;
  AppendConfigHeader(out, kSetupGuid, u"Setup", end, sizeof(end));
  EXPECT_EQ(out, kHeader);
}

TEST(ConfigString, ValueIsWrittenLastByteFirst) {
  const UINT8 bytes[2] = {0x34, 0x12};
  std::u16string out;
  AppendConfigNumber(out, bytes, 2, HexCase::Upper);
  EXPECT_EQ(out, u"1234");
  std::vector<UINT8> back;
  ASSERT_TRUE(DecodeConfigNumber(u"0a0b", &back));
  EXPECT_EQ(back, (std::vector<UINT8>{0x0b, 0x0a}));
  // An odd digit count is accepted: pairs are taken from the right, so "123" gives 0x23 and then
  // 0x01. The vector still held two bytes from the call before, which shows that decoding replaces
  // its contents.
  ASSERT_TRUE(DecodeConfigNumber(u"123", &back));
  EXPECT_EQ(back, (std::vector<UINT8>{0x23, 0x01}));
}

TEST(ConfigString, ParsesBlocksAndElements) {
  std::u16string text = std::u16string(kHeader) + u"&OFFSET=1a&WIDTH=2&VALUE=beef&" + kHeader + u"&ALTCFG=0001&Flag";
  std::vector<ConfigBlock> blocks;
  UINTN error = 99;
  ASSERT_TRUE(ParseConfigString(text, &blocks, &error));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].guid, kSetupGuid);
  EXPECT_EQ(blocks[0].name, u"Setup");
  EXPECT_EQ(blocks[0].path, (std::vector<UINT8>{0x7f, 0xff, 0x04, 0x00}));
  // GUID, NAME and PATH go into the block's own fields, which leaves OFFSET, WIDTH and VALUE as
  // elements.
  ASSERT_EQ(blocks[0].elements.size(), 3u);
  UINT64 offset = 0;
  ASSERT_TRUE(DecodeConfigUint(FindConfigElement(blocks[0], u"OFFSET")->value, &offset));
  EXPECT_EQ(offset, 0x1au);
  // The block's text stops before the '&' that leads to the next GUID.
  EXPECT_EQ(blocks[0].Text(text), std::u16string(kHeader) + u"&OFFSET=1a&WIDTH=2&VALUE=beef");
  ASSERT_EQ(blocks[1].elements.size(), 2u);
  EXPECT_FALSE(blocks[1].elements[1].hasValue);
  EXPECT_EQ(blocks[1].elements[1].label, u"Flag");
}

struct Malformed {
  const char16_t *tail;  // appended to a valid header unless it starts with 'G'
  UINTN errorAt;         // expected progress offset; kAtLastAmp means the '&' before the tail's last element
};

// Progress counts characters from the start of the whole text. A fault in the header gives 0; a
// later one gives the '&' before the bad element. "&OFFSET=0" is 9 characters long, so the
// nameless "=5" is reported at h + 9, and "&WIDTH=2" adds 8, which puts the bad GUID at h + 17.
TEST(ConfigString, MalformedInputReportsProgress) {
  const std::u16string header(kHeader);
  const UINTN h = header.size();
  const Malformed cases[] = {
      {u"", 0},  // sentinel: the empty string
      {u"GUID=43d687&NAME=00&PATH=00", 0},
      {u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=005&PATH=00", 0},
      {u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=0053&PATH=0", 0},
      {u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=0053", 0},
      {u"&OFFSET=zz", h},
      {u"&OFFSET=0&=5", h + 9},
      {u"&OFFSET=0&WIDTH=2&GUID=bad", h + 17},
  };
  for (const Malformed &c : cases) {
    // For the empty tail, index 0 reads the terminator, so the text stays empty and gets no
    // header.
    std::u16string text = c.tail[0] == u'&' ? header + c.tail : std::u16string(c.tail);
    std::vector<ConfigBlock> blocks;
    // Starts at a value no case expects, so a parser that left it unset would fail even where 0 is
    // expected.
    UINTN error = 12345;
    EXPECT_FALSE(ParseConfigString(text, &blocks, &error)) << std::string(text.begin(), text.end());
    EXPECT_EQ(error, c.errorAt) << std::string(text.begin(), text.end());
  }
}

TEST(ConfigString, NameAndUintRoundTrip) {
  std::u16string out;
  AppendConfigName(out, u"Ab");
  EXPECT_EQ(out, u"00410062");
  std::u16string name;
  ASSERT_TRUE(DecodeConfigName(out, &name));
  EXPECT_EQ(name, u"Ab");
  out.clear();
  AppendConfigUint(out, 0);
  AppendConfigUint(out, 0x1f0);
  // Zero is written as the single digit "0" and 0x1f0 as "1f0" without padding, which together
  // make "01f0".
  EXPECT_EQ(out, u"01f0");
  UINT64 v;
  EXPECT_FALSE(DecodeConfigUint(u"", &v));
  // Seventeen hex digits are one more than 64 bits can hold.
  EXPECT_FALSE(DecodeConfigUint(u"11112222333344445", &v));
}

}  // namespace
