/*
 * Tests the string package decoder, checker and encoder, and the builder that makes one package
 * per language. A package written by hand, byte by byte, gives the decoder input that does not
 * depend on the encoder; it is then re-encoded, cut short and damaged. String ids are not stored
 * but follow from block order, so the expected ids depend on every block before them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fwbuild/hii/StringPackage.h"
#include "fwbuild/hii/StringPackageBuilder.h"

using namespace vexo;

namespace {

// A hand-written package with every block kind the decoder must read.
std::vector<UINT8> HandPackage() {
  // 46 bytes is the string package header up to the language name, which follows with its null.
  // For "de-DE" that makes 52, written both as the header size and as the offset of the first
  // string block.
  std::vector<UINT8> p(46, 0);
  const char lang[] = "de-DE";
  p.insert(p.end(), lang, lang + sizeof(lang));
  const UINT32 hdr = (UINT32)p.size();
  std::memcpy(&p[4], &hdr, 4);
  std::memcpy(&p[8], &hdr, 4);
  auto u16 = [&](UINT16 v) { p.push_back((UINT8)v); p.push_back((UINT8)(v >> 8)); };
  auto text = [&](const char16_t *s) { for (; *s; ++s) u16(*s); u16(0); };
  // font 1 "Sys"
  p.insert(p.end(), {EFI_HII_SIBT_EXT2, EFI_HII_SIBT_FONT});
  // The block length counts the whole block: 4 header bytes, 1 for the font id, 2 for the size, 4
  // for the style and 8 for "Sys" with its null. That this is 19, like the font size below, is
  // chance.
  u16(4 + 1 + 2 + 4 + 8);
  p.push_back(1);
  u16(19);
  p.insert(p.end(), {0, 0, 0, 0});
  text(u"Sys");
  p.push_back(EFI_HII_SIBT_STRING_UCS2);  // id 1
  text(u"Eins");
  // Skipped ids use up numbers without storing a string.
  p.insert(p.end(), {EFI_HII_SIBT_SKIP1, 2});  // ids 2, 3
  p.push_back(EFI_HII_SIBT_STRINGS_UCS2_FONT);  // ids 4, 5
  p.push_back(1);
  u16(2);
  text(u"Vier");
  text(u"F\u00fcnf");
  p.insert(p.end(), {EFI_HII_SIBT_DUPLICATE, 1, 0});  // id 6 = id 1
  p.push_back(EFI_HII_SIBT_STRING_SCSU);  // id 7
  p.insert(p.end(), {'S', 'i', 'e', 'b', 0});
  // The length 5 covers the entire block, including its 3 header bytes, which lets a decoder step
  // over a type it does not know.
  p.insert(p.end(), {EFI_HII_SIBT_EXT1, 0x77, 5, 0xAA, 0xBB});  // unknown extension, skipped
  p.push_back(EFI_HII_SIBT_END);
  SetHiiPackageHeader(p.data(), (UINT32)p.size(), EFI_HII_PACKAGE_STRINGS);
  return p;
}

TEST(StringPackage, DecodesEveryBlockKind) {
  std::vector<UINT8> p = HandPackage();
  hii::StringPackage pkg;
  ASSERT_EQ(hii::DecodeStringPackage(p.data(), p.size(), &pkg), EFI_SUCCESS);
  EXPECT_EQ(pkg.language, "de-DE");
  // Ids 1 to 7 are used, counting the two skipped ones.
  EXPECT_EQ(pkg.nextId, 8);
  EXPECT_EQ(pkg.Find(1)->text, u"Eins");
  EXPECT_EQ(pkg.Find(2), nullptr);
  EXPECT_EQ(pkg.Find(3), nullptr);
  EXPECT_EQ(pkg.Find(5)->text, u"F\u00fcnf");
  EXPECT_TRUE(pkg.Find(5)->hasFont);
  EXPECT_EQ(pkg.Find(6)->text, u"Eins");
  EXPECT_EQ(pkg.Find(7)->text, u"Sieb");
  ASSERT_NE(pkg.FindFont(1), nullptr);
  EXPECT_EQ(pkg.FindFont(1)->name, u"Sys");
  EXPECT_EQ(pkg.FindFont(1)->size, 19);

  // Encoding and decoding again gives the same table.
  std::vector<UINT8> again = hii::EncodeStringPackage(pkg);
  hii::StringPackage back;
  ASSERT_EQ(hii::DecodeStringPackage(again.data(), again.size(), &back), EFI_SUCCESS);
  EXPECT_EQ(back.nextId, pkg.nextId);
  ASSERT_EQ(back.strings.size(), pkg.strings.size());
  for (const auto &[id, e] : pkg.strings) EXPECT_EQ(back.Find(id)->text, e.text) << id;

  // Checking only gives the header and the id count, without the table.
  hii::StringPackage checked;
  ASSERT_EQ(hii::CheckStringPackage(p.data(), p.size(), &checked), EFI_SUCCESS);
  EXPECT_EQ(checked.language, "de-DE");
  EXPECT_EQ(checked.nextId, 8);
  EXPECT_TRUE(checked.strings.empty());
  EXPECT_TRUE(checked.fonts.empty());
}

TEST(StringPackage, TruncatedOrHostilePackagesFailCleanly) {
  const std::vector<UINT8> good = HandPackage();
  // Tries every shorter prefix, from an empty buffer to one that lacks only the END block.
  for (UINTN cut = 0; cut < good.size(); ++cut) {
    std::vector<UINT8> p(good.begin(), good.begin() + cut);
    // The header length is rewritten to match the cut, so that the failure must come from the
    // contents and not from a size mismatch. Below 4 bytes there is no room for a header.
    if (p.size() >= 4) SetHiiPackageHeader(p.data(), (UINT32)p.size(), EFI_HII_PACKAGE_STRINGS);
    hii::StringPackage pkg;
    EXPECT_NE(hii::DecodeStringPackage(p.data(), p.size(), &pkg), EFI_SUCCESS) << cut;
    EXPECT_NE(hii::CheckStringPackage(p.data(), p.size(), &pkg), EFI_SUCCESS) << cut;
  }
  std::vector<UINT8> dup = good;
  // Counting from the end, END takes 1 byte, the extension 5, the SCSU string 6 and the DUPLICATE
  // 3, so size - 14 is the low byte of the id it copies.
  dup[dup.size() - 14] = 9;  // the DUPLICATE now names id 9, which does not exist yet
  hii::StringPackage pkg;
  EXPECT_EQ(hii::DecodeStringPackage(dup.data(), dup.size(), &pkg), EFI_INVALID_PARAMETER);
  EXPECT_EQ(hii::CheckStringPackage(dup.data(), dup.size(), &pkg), EFI_INVALID_PARAMETER);
  dup[dup.size() - 14] = 2;  // id 2 was skipped: it holds no text to copy
  EXPECT_EQ(hii::DecodeStringPackage(dup.data(), dup.size(), &pkg), EFI_INVALID_PARAMETER);
  EXPECT_EQ(hii::CheckStringPackage(dup.data(), dup.size(), &pkg), EFI_INVALID_PARAMETER);
}

TEST(StringPackageBuilder, SharesIdsAcrossLanguages) {
  fwbuild::StringPackageBuilder b;
  const EFI_STRING_ID all = b.Add(u"Main");
  const EFI_STRING_ID one = b.AddPrimary(u"Only English");
  ASSERT_TRUE(b.Set(all, "fr-FR", u"Principal"));
  // A language the builder does not have is refused.
  EXPECT_FALSE(b.Set(all, "xx-XX", u"?"));
  auto packages = b.Packages();
  ASSERT_EQ(packages.size(), 9u);
  hii::StringPackage fr, en, ko;
  ASSERT_EQ(hii::DecodeStringPackage(packages[0].data(), packages[0].size(), &en), EFI_SUCCESS);
  ASSERT_EQ(hii::DecodeStringPackage(packages[1].data(), packages[1].size(), &fr), EFI_SUCCESS);
  ASSERT_EQ(hii::DecodeStringPackage(packages[8].data(), packages[8].size(), &ko), EFI_SUCCESS);
  EXPECT_EQ(fr.language, "fr-FR");
  EXPECT_EQ(ko.language, "ko-KR");
  EXPECT_EQ(fr.Find(all)->text, u"Principal");
  // A language without its own translation gets the text given to Add.
  EXPECT_EQ(ko.Find(all)->text, u"Main");
  EXPECT_EQ(en.Find(one)->text, u"Only English");
  EXPECT_EQ(fr.Find(one), nullptr);
  // French has no text for the English-only string but must still count its id, or later ids would
  // name different strings in each language.
  EXPECT_EQ(fr.nextId, en.nextId);
}

}  // namespace
