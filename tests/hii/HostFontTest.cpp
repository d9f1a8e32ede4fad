#include "HiiTestWorld.h"
#include "font/Unifont.h"

namespace vexo::test {
namespace {

class FontTest : public HiiWorld {
 protected:
  void Free(EFI_IMAGE_OUTPUT *image) {
    if (image == nullptr) return;
    bs()->FreePool(image->Image.Bitmap);
    bs()->FreePool(image);
  }
};

TEST_F(FontTest, NarrowAndWideGlyphWidths) {
  ASSERT_TRUE(host::UnifontLoaded());
  struct Case {
    const char16_t *text;
    UINTN width;
  };
  const Case cases[] = {{u"A", 8}, {u"Setup", 40}, {u"\u8a2d\u5b9a", 32}, {u"F1 \u4e2d", 40}, {u"", 0}};
  for (const Case &c : cases) {
    std::u16string text(c.text);
    EFI_IMAGE_OUTPUT *image = nullptr;
    EFI_HII_ROW_INFO *rows = nullptr;
    UINTN rowCount = 0;
    ASSERT_EQ(font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, text.data(), nullptr, &image, 0, 0, &rows, &rowCount,
                                  nullptr),
              EFI_SUCCESS);
    ASSERT_EQ(rowCount, 1u);
    EXPECT_EQ(rows[0].LineWidth, c.width) << std::string(text.begin(), text.end());
    EXPECT_EQ(rows[0].LineHeight, 19u);
    EXPECT_EQ(image->Width, c.width);
    EXPECT_EQ(image->Height, 19);
    bs()->FreePool(rows);
    Free(image);
  }
}

TEST_F(FontTest, WrapsAtBlanksAndReportsColumns) {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL pixels[48 * 60] = {};
  EFI_IMAGE_OUTPUT target{48, 60, {}};
  target.Image.Bitmap = pixels;
  EFI_IMAGE_OUTPUT *blt = &target;
  std::u16string text = u"Boot now\nok";
  UINTN columns[11];
  EFI_HII_ROW_INFO *rows = nullptr;
  UINTN rowCount = 0;
  ASSERT_EQ(font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, text.data(), nullptr, &blt, 0, 0, &rows, &rowCount,
                                columns),
            EFI_SUCCESS);
  ASSERT_EQ(rowCount, 3u);  // "Boot" | "now" | "ok"
  EXPECT_EQ(rows[0].StartIndex, 0u);
  EXPECT_EQ(rows[0].LineWidth, 32u);
  EXPECT_EQ(rows[1].StartIndex, 5u);
  EXPECT_EQ(rows[2].StartIndex, 9u);
  EXPECT_EQ(columns[5], 0u);
  EXPECT_EQ(columns[6], 8u);
  EXPECT_EQ(columns[4], ~(UINTN)0);  // the blank at the break is not drawn
  bs()->FreePool(rows);
  // Something was drawn in white in the first cell (the 'B').
  bool lit = false;
  for (UINTN y = 0; y < 19; ++y)
    for (UINTN x = 0; x < 8; ++x) lit |= pixels[y * 48 + x].Red == 0xff;
  EXPECT_TRUE(lit);
}

TEST_F(FontTest, TransparentDrawingKeepsTheBackground) {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL pixels[8 * 19];
  for (auto &p : pixels) p = {1, 2, 3, 0};
  EFI_IMAGE_OUTPUT target{8, 19, {}};
  target.Image.Bitmap = pixels;
  EFI_IMAGE_OUTPUT *blt = &target;
  std::u16string text = u"-";
  ASSERT_EQ(font->StringToImage(font, EFI_HII_OUT_FLAG_TRANSPARENT, text.data(), nullptr, &blt, 0, 0, nullptr,
                                nullptr, nullptr),
            EFI_SUCCESS);
  UINTN kept = 0, lit = 0;
  for (auto &p : pixels) {
    kept += p.Blue == 1;
    lit += p.Red == 0xff;
  }
  EXPECT_GT(lit, 0u);
  EXPECT_EQ(kept + lit, 8u * 19u);
}

TEST_F(FontTest, GlyphAndFontInfo) {
  EFI_IMAGE_OUTPUT *glyph = nullptr;
  UINTN baseline = 0;
  ASSERT_EQ(font->GetGlyph(font, u'\u3042', nullptr, &glyph, &baseline), EFI_SUCCESS);
  EXPECT_EQ(glyph->Width, 16);
  EXPECT_EQ(glyph->Height, 19);
  EXPECT_EQ(baseline, 16u);
  Free(glyph);
  EFI_FONT_DISPLAY_INFO *info = nullptr;
  EFI_FONT_HANDLE handle = nullptr;
  ASSERT_EQ(font->GetFontInfo(font, &handle, nullptr, &info, nullptr), EFI_SUCCESS);
  EXPECT_EQ(info->FontInfo.FontSize, 19);
  bs()->FreePool(info);
  EXPECT_EQ(font->GetFontInfo(font, &handle, nullptr, nullptr, nullptr), EFI_NOT_FOUND);
}

TEST_F(FontTest, CollationAndDevicePathText) {
  auto *uc = Locate<EFI_UNICODE_COLLATION_PROTOCOL>(EFI_UNICODE_COLLATION_PROTOCOL2_GUID);
  struct Match {
    const char16_t *s, *p;
    bool expect;
  };
  const Match matches[] = {{u"BOOTX64.EFI", u"*.efi", true}, {u"boot", u"B??T", true}, {u"boot", u"b?t", false},
                           {u"File7", u"file[0-9]", true},   {u"FileA", u"file[0-9]", false}, {u"", u"*", true}};
  for (const Match &m : matches) {
    std::u16string s(m.s), p(m.p);
    EXPECT_EQ(uc->MetaiMatch(uc, s.data(), p.data()) == TRUE, m.expect) << std::string(p.begin(), p.end());
  }
  std::u16string a = u"Setup", b = u"SETUP", c = u"Setuq";
  EXPECT_EQ(uc->StriColl(uc, a.data(), b.data()), 0);
  EXPECT_LT(uc->StriColl(uc, a.data(), c.data()), 0);
  std::u16string name = u"my file.txt*";
  CHAR8 fat[11] = {};
  EXPECT_TRUE(uc->StrToFat(uc, name.data(), sizeof(fat), fat));
  EXPECT_EQ(std::string(fat, 10), "MYFILETXT_");
  uc->StrLwr(uc, b.data());
  EXPECT_EQ(b, u"setup");

  auto *text = Locate<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL_GUID);
  fwbuild::FakeHiiDriver d(st(), kDriverA);
  CHAR16 *s = text->ConvertDevicePathToText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(d.DevicePath().data()),
                                             FALSE, FALSE);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s), u"VenHw(1A2B3C4D-0001-4000-8001-020304050607)");
  bs()->FreePool(s);
}

}  // namespace
}  // namespace vexo::test
