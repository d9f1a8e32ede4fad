/*
 * Renders text through the font protocol and compares widths, rows, column offsets and pixels, in
 * bitmaps and on a screen device. For the screen and clipping tests the expected pixels come from
 * a plain rendering of the same text into its own bitmap, so they check placement and cut-off
 * rather than glyph shapes. Output that the protocol allocates is released through boot services,
 * while targets supplied by a test stay with that test. Collation and device-path text conversion
 * are checked here as well.
 */
#include "HiiTestWorld.h"
#include "console/GraphicsOutput.h"
#include "font/Unifont.h"

namespace vexo::test {
namespace {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

// Drops the reserved byte, so {0, 0xff, 0, 0}, stored as blue, green, red, reserved, becomes
// 0x00ff00.
UINT32 Rgb(const Pixel &p) { return (UINT32)p.Red << 16 | (UINT32)p.Green << 8 | p.Blue; }

class FontTest : public HiiWorld {
 protected:
  // The bitmap and its descriptor are two pool blocks. The bitmap goes first because its pointer
  // is read from the descriptor.
  void Free(EFI_IMAGE_OUTPUT *image) {
    if (image == nullptr) return;
    bs()->FreePool(image->Image.Bitmap);
    bs()->FreePool(image);
  }

  // The text rendered into a bitmap of its own size, as 0xRRGGBB rows.
  std::vector<std::vector<UINT32>> Reference(std::u16string text, const EFI_FONT_DISPLAY_INFO *info) {
    // A null image asks StringToImage to allocate one just large enough for the text, which the
    // size checks of the callers rely on.
    EFI_IMAGE_OUTPUT *image = nullptr;
    EXPECT_EQ(font->StringToImage(font, 0, text.data(), info, &image, 0, 0, nullptr, nullptr, nullptr), EFI_SUCCESS);
    std::vector<std::vector<UINT32>> rows(image->Height);
    for (UINTN y = 0; y < image->Height; ++y)
      for (UINTN x = 0; x < image->Width; ++x) rows[y].push_back(Rgb(image->Image.Bitmap[y * image->Width + x]));
    Free(image);
    return rows;
  }

  // Sets colors without naming a font: the mask accepts any font, so the zeroed font fields do not
  // matter.
  static EFI_FONT_DISPLAY_INFO Colors(Pixel fore, Pixel back) {
    EFI_FONT_DISPLAY_INFO info{};
    info.ForegroundColor = fore;
    info.BackgroundColor = back;
    info.FontInfoMask = EFI_FONT_INFO_ANY_FONT;
    return info;
  }
};

TEST_F(FontTest, NarrowAndWideGlyphWidths) {
  // The widths below depend on the loaded glyphs, so the test stops here without them.
  ASSERT_TRUE(host::UnifontLoaded());
  struct Case {
    const char16_t *text;
    UINTN width;
  };
  // Narrow glyphs are 8 pixels wide and wide ones 16, so the mixed text gives 3 * 8 + 16 = 40.
  // Empty text still yields one row, of zero width and full height.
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
  // 48 pixels hold six narrow cells, too few for the eight of "Boot now", and 60 lines hold the
  // three rows of 19.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL pixels[48 * 60] = {};
  EFI_IMAGE_OUTPUT target{48, 60, {}};
  target.Image.Bitmap = pixels;
  EFI_IMAGE_OUTPUT *blt = &target;
  std::u16string text = u"Boot now\nok";
  // One entry for each character, counting the blank and the line feed: 4 + 1 + 3 + 1 + 2 = 11.
  UINTN columns[11];
  EFI_HII_ROW_INFO *rows = nullptr;
  UINTN rowCount = 0;
  ASSERT_EQ(font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, text.data(), nullptr, &blt, 0, 0, &rows, &rowCount,
                                columns),
            EFI_SUCCESS);
  ASSERT_EQ(rowCount, 3u);  // "Boot" | "now" | "ok"
  EXPECT_EQ(rows[0].StartIndex, 0u);
  EXPECT_EQ(rows[0].LineWidth, 32u);
  // Indexes count from the start of the whole text: the blank is 4, so "now" starts at 5, and the
  // line feed is 8, so "ok" starts at 9.
  EXPECT_EQ(rows[1].StartIndex, 5u);
  EXPECT_EQ(rows[2].StartIndex, 9u);
  // Columns restart at zero on each row: 'n' sits at 0 and 'o' one cell further, at 8.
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
  // A color that is neither black nor white, so an untouched pixel can be told from ink and from a
  // painted background.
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
  // Each pixel must be either untouched or ink. A painted black background would count as neither
  // and make the sum fall short of 152.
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
  // The handle is the cursor of the font enumeration: null starts it, and the first call moves it
  // on.
  EFI_FONT_HANDLE handle = nullptr;
  ASSERT_EQ(font->GetFontInfo(font, &handle, nullptr, &info, nullptr), EFI_SUCCESS);
  EXPECT_EQ(info->FontInfo.FontSize, 19);
  bs()->FreePool(info);
  // The second call continues from that cursor and finds no further font.
  EXPECT_EQ(font->GetFontInfo(font, &handle, nullptr, nullptr, nullptr), EFI_NOT_FOUND);
}

TEST_F(FontTest, CollationAndDevicePathText) {
  auto *uc = Locate<EFI_UNICODE_COLLATION_PROTOCOL>(EFI_UNICODE_COLLATION_PROTOCOL2_GUID);
  struct Match {
    const char16_t *s, *p;
    bool expect;
  };
  // Matching ignores case, '?' stands for exactly one character, and '*' also accepts an empty
  // string.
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
  // The blank and the period are dropped, letters are raised, and '*' becomes '_'. That makes ten
  // characters, and the TRUE above reports the replacement.
  EXPECT_EQ(std::string(fat, 10), "MYFILETXT_");
  uc->StrLwr(uc, b.data());
  EXPECT_EQ(b, u"setup");

  auto *text = Locate<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL_GUID);
  fakes::FakeHiiDriver d(st(), kDriverA);
  CHAR16 *s = text->ConvertDevicePathToText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(d.DevicePath().data()),
                                             FALSE, FALSE);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s), u"VenHw(1A2B3C4D-0001-4000-8001-020304050607)");
  bs()->FreePool(s);
}

TEST_F(FontTest, DrawsStraightOntoTheScreen) {
  host::GraphicsOutputDevice display;
  ASSERT_EQ(display.Install(bs()), EFI_SUCCESS);
  const Pixel screenColor{7, 7, 7, 0};
  // Both drawings stay inside this corner: the second one ends at 24 + 16 = 40 across and 24 + 19
  // = 43 down.
  for (UINT32 y = 0; y < 48; ++y)
    for (UINT32 x = 0; x < 48; ++x) display.Screen().At(x, y) = screenColor;
  EFI_IMAGE_OUTPUT screen{(UINT16)display.Width(), (UINT16)display.Height(), {}};
  // For direct drawing the descriptor carries the screen protocol where it otherwise carries a
  // bitmap.
  screen.Image.Screen = display.Protocol();
  EFI_IMAGE_OUTPUT *blt = &screen;
  const EFI_FONT_DISPLAY_INFO info = Colors({0, 0xff, 0, 0}, {0x40, 0, 0, 0});
  const auto reference = Reference(u"Ab", &info);
  ASSERT_EQ(reference.size(), 19u);

  // Opaque at (5, 3): the cells match the bitmap rendering, nothing around them changes.
  std::u16string text = u"Ab";
  ASSERT_EQ(font->StringToImage(font, EFI_HII_DIRECT_TO_SCREEN, text.data(), &info, &blt, 5, 3, nullptr, nullptr,
                                nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(blt, &screen);
  for (UINT32 y = 0; y < 24; ++y) {
    for (UINT32 x = 0; x < 24; ++x) {
      // Two narrow cells and one row: 5 + 16 = 21 and 3 + 19 = 22 are the first pixels outside.
      const bool inside = x >= 5 && x < 21 && y >= 3 && y < 22;
      const UINT32 want = inside ? reference[y - 3][x - 5] : Rgb(screenColor);
      ASSERT_EQ(Rgb(display.Screen().At(x, y)), want) << x << "," << y;
    }
  }
  // Transparent: the screen shows where the glyph has no ink.
  ASSERT_EQ(font->StringToImage(font, EFI_HII_DIRECT_TO_SCREEN | EFI_HII_OUT_FLAG_TRANSPARENT, text.data(), &info,
                                &blt, 24, 24, nullptr, nullptr, nullptr),
            EFI_SUCCESS);
  UINTN ink = 0;
  for (UINT32 y = 0; y < 19; ++y) {
    for (UINT32 x = 0; x < 16; ++x) {
      // The reference was drawn opaque, so a pixel in the foreground color is ink and the rest is
      // background.
      const bool on = reference[y][x] == 0x00ff00;
      ink += on;
      ASSERT_EQ(Rgb(display.Screen().At(24 + x, 24 + y)), on ? 0x00ff00 : Rgb(screenColor)) << x << "," << y;
    }
  }
  // Keeps the comparison above from passing on a blank rendering.
  EXPECT_GT(ink, 0u);
  // With no descriptor there is no screen to draw on, and nothing can be allocated in its place.
  EFI_IMAGE_OUTPUT *none = nullptr;
  EXPECT_EQ(font->StringToImage(font, EFI_HII_DIRECT_TO_SCREEN, text.data(), &info, &none, 0, 0, nullptr, nullptr,
                                nullptr),
            EFI_INVALID_PARAMETER);
}

TEST_F(FontTest, ClipsAtTheTargetEdgesAndCleanClipsDropWholeCells) {
  const EFI_FONT_DISPLAY_INFO info = Colors({0, 0xff, 0, 0}, {0x40, 0, 0, 0});
  const auto reference = Reference(u"AB", &info);  // 16 x 19
  const auto twoRows = Reference(u"A\nB", &info);  // 8 x 38
  const Pixel bg{1, 1, 1, 0};
  struct Case {
    const char *what;
    const char16_t *text;
    EFI_HII_OUT_FLAGS flags;
    UINT16 width, height;
    UINTN rowsShown;
    UINTN lastColumn;  // ColumnInfoArray of the last character
    const std::vector<std::vector<UINT32>> *source;
    UINTN drawnWidth, drawnHeight;  // the part of the source that must appear
  };
  // At 12 pixels wide, B starts at 8 and shows 4 of its 8 columns; clean clipping drops it and its
  // column becomes ~0. At 30 high, the second row shows 11 of 19 lines; clean clipping drops it
  // and only one row is reported.
  const Case cases[] = {
      {"partial cell at the right", u"AB", 0, 12, 19, 1, 8, &reference, 12, 19},
      {"clean X drops the cut cell", u"AB", EFI_HII_OUT_FLAG_CLIP_CLEAN_X, 12, 19, 1, ~(UINTN)0, &reference, 8, 19},
      {"partial row at the bottom", u"A\nB", 0, 8, 30, 2, 0, &twoRows, 8, 30},
      {"clean Y drops the cut row", u"A\nB", EFI_HII_OUT_FLAG_CLIP_CLEAN_Y, 8, 30, 1, ~(UINTN)0, &twoRows, 8, 19},
  };
  for (const Case &c : cases) {
    std::vector<Pixel> pixels((UINTN)c.width * c.height, bg);
    EFI_IMAGE_OUTPUT target{c.width, c.height, {}};
    target.Image.Bitmap = pixels.data();
    EFI_IMAGE_OUTPUT *blt = &target;
    std::u16string text(c.text);
    std::vector<UINTN> columns(text.size());
    UINTN rows = 0;
    // Plain clipping is set in each case, and the clean flags are added on top of it.
    ASSERT_EQ(font->StringToImage(font, EFI_HII_OUT_FLAG_CLIP | c.flags, text.data(), &info, &blt, 0, 0, nullptr,
                                  &rows, columns.data()),
              EFI_SUCCESS)
        << c.what;
    EXPECT_EQ(rows, c.rowsShown) << c.what;
    EXPECT_EQ(columns.back(), c.lastColumn) << c.what;
    for (UINTN y = 0; y < c.height; ++y) {
      for (UINTN x = 0; x < c.width; ++x) {
        const bool drawn = x < c.drawnWidth && y < c.drawnHeight;
        // Outside the drawn part the target must keep its color, so a dropped cell may not paint
        // its background either.
        const UINT32 want = drawn ? (*c.source)[y][x] : Rgb(bg);
        ASSERT_EQ(Rgb(pixels[y * c.width + x]), want) << c.what << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace vexo::test
