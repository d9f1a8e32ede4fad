/*
 * Builds image packages byte by byte, registers them and checks what the image protocol decodes,
 * refuses, changes and draws. A small builder appends blocks and closes them with the END marker,
 * the palettes and the header. Image ids are not stored but follow from the order of the blocks,
 * which is why skip and duplicate blocks matter to the expected numbers. Drawing tests compare a
 * target bitmap, or the bottom-right corner of a screen, with a simple pixel model of transparency
 * and clipping.
 */
#include <cstring>

#include "HiiTestWorld.h"
#include "console/GraphicsOutput.h"

namespace vexo::test {
namespace {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

constexpr EFI_GUID kImageListGuid = {0x5e1f0a11, 0x3c2d, 0x4a5b, {0x91, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}};

// Pixels as 0xRRGGBB values, to compare and print (the reserved byte is not compared).
UINT32 Rgb(const Pixel &p) { return (UINT32)p.Red << 16 | (UINT32)p.Green << 8 | p.Blue; }
std::vector<UINT32> Rgb(const std::vector<Pixel> &pixels) {
  std::vector<UINT32> out;
  for (const Pixel &p : pixels) out.push_back(Rgb(p));
  return out;
}

// Gives each index up to 255 its own color, never black, so a wrong palette index shows up: index
// 5 is blue 0x05, green 0x80, red 0xfa.
Pixel Color(UINTN i) { return {(UINT8)i, 0x80, (UINT8)(0xff - i), 0}; }

// Writes an image package: blocks in order, the END block, then the palettes.
struct ImagePackage {
  std::vector<UINT8> blocks;
  std::vector<std::vector<Pixel>> palettes;

  // Appends the bytes of v as they lie in memory. The argument's type sets the field size, so a
  // plain int would write four bytes where a block field has one or two.
  template <class T>
  ImagePackage &Put(T v) {
    const UINT8 *p = reinterpret_cast<const UINT8 *>(&v);
    blocks.insert(blocks.end(), p, p + sizeof(T));
    return *this;
  }
  ImagePackage &Bytes(std::initializer_list<UINT8> bytes) {
    blocks.insert(blocks.end(), bytes);
    return *this;
  }
  // Writes a block whose pixels are palette indexes. The palette number counts from 1, and the
  // data must already be packed, with each row padded to a whole byte.
  ImagePackage &Indexed(UINT8 type, UINT8 palette, UINT16 w, UINT16 h, std::initializer_list<UINT8> data) {
    return Put(type).Put(palette).Put(w).Put(h).Bytes(data);
  }
  // Writes three bytes a pixel in blue, green, red order; the reserved byte is not stored.
  ImagePackage &Rgb(UINT8 type, UINT16 w, UINT16 h, const std::vector<Pixel> &pixels) {
    Put(type).Put(w).Put(h);
    for (const Pixel &p : pixels) Bytes({p.Blue, p.Green, p.Red});
    return *this;
  }

  // The header is filled in last, because the palette offset and the package length are known only
  // after the rest has been appended. Without the END block the package is malformed on purpose.
  std::vector<UINT8> Build(bool withEnd = true) const {
    std::vector<UINT8> pkg(sizeof(EFI_HII_IMAGE_PACKAGE_HDR));
    pkg.insert(pkg.end(), blocks.begin(), blocks.end());
    if (withEnd) pkg.push_back(EFI_HII_IIBT_END);
    EFI_HII_IMAGE_PACKAGE_HDR hdr{};
    hdr.ImageInfoOffset = sizeof(hdr);
    // Without palettes the offset stays zero.
    if (!palettes.empty()) {
      hdr.PaletteInfoOffset = (UINT32)pkg.size();
      const UINT16 count = (UINT16)palettes.size();
      pkg.insert(pkg.end(), {(UINT8)count, (UINT8)(count >> 8)});
      for (const auto &pal : palettes) {
        // The size counts bytes, not colors: two colors give 6. It is stored low byte first, like
        // the palette count above.
        const UINT16 size = (UINT16)(pal.size() * 3);
        pkg.insert(pkg.end(), {(UINT8)size, (UINT8)(size >> 8)});
        for (const Pixel &p : pal) pkg.insert(pkg.end(), {p.Blue, p.Green, p.Red});
      }
    }
    SetHiiPackageHeader(&hdr.Header, (UINT32)pkg.size(), EFI_HII_PACKAGE_IMAGES);
    std::memcpy(pkg.data(), &hdr, sizeof(hdr));
    return pkg;
  }
};

std::vector<Pixel> Palette(UINTN n) {
  std::vector<Pixel> p;
  for (UINTN i = 0; i < n; ++i) p.push_back(Color(i));
  return p;
}

class ImageTest : public HiiWorld {
 protected:
  void SetUp() override {
    HiiWorld::SetUp();
    image = Locate<EFI_HII_IMAGE_PROTOCOL>(EFI_HII_IMAGE_PROTOCOL_GUID);
  }

  // Registers the package without a driver handle, so no device path is added, and hands back the
  // database's own status. The list is gone when this returns, so later reads depend on what the
  // database kept.
  EFI_STATUS Publish(const std::vector<UINT8> &package, EFI_HII_HANDLE *h) {
    const std::vector<UINT8> list = fwbuild::PackageListBuilder(kImageListGuid).Add(package).Build();
    return db->NewPackageList(db, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(list.data()), nullptr, h);
  }

  // The image's pixels, or empty with *status set when GetImage fails.
  std::vector<Pixel> Pixels(EFI_HII_HANDLE h, EFI_IMAGE_ID id, EFI_IMAGE_INPUT *info, EFI_STATUS *status) {
    *info = {};
    *status = image->GetImage(image, h, id, info);
    // Nothing is freed on this path: the bitmap is taken over only after a successful GetImage.
    if (EFI_ERROR(*status)) return {};
    std::vector<Pixel> pixels(info->Bitmap, info->Bitmap + (UINTN)info->Width * info->Height);
    bs()->FreePool(info->Bitmap);
    return pixels;
  }

  EFI_HII_IMAGE_PROTOCOL *image = nullptr;
};

// Every block kind, decoded back as pixels; SKIP, DUPLICATE, extension and PNG blocks in between.
TEST_F(ImageTest, EveryBlockKindReadsBackAsPixels) {
  // k is black, the color expected for an index past the palette.
  const Pixel k{}, c0 = Color(0), c1 = Color(1);
  const Pixel red{0, 0, 0xff, 0}, blue{0xff, 0, 0, 0};
  ImagePackage pkg;
  // One palette for each index size. Blocks name them 1, 2 and 3.
  pkg.palettes = {Palette(2), Palette(16), Palette(200)};
  // 10 pixels a row: the second row starts on a new byte.
  pkg.Indexed(EFI_HII_IIBT_IMAGE_1BIT, 1, 10, 2, {0xB0, 0x40, 0xFF, 0xC0})
      .Indexed(EFI_HII_IIBT_IMAGE_1BIT_TRANS, 1, 2, 1, {0x40})
      .Indexed(EFI_HII_IIBT_IMAGE_4BIT, 2, 3, 2, {0x12, 0x30, 0xF0, 0xE0})
      .Indexed(EFI_HII_IIBT_IMAGE_4BIT_TRANS, 2, 1, 1, {0x70})
      .Indexed(EFI_HII_IIBT_IMAGE_8BIT, 3, 3, 1, {5, 199, 250})  // 250 lies past the palette
      .Indexed(EFI_HII_IIBT_IMAGE_8BIT_TRANS, 3, 1, 1, {7})
      .Rgb(EFI_HII_IIBT_IMAGE_24BIT, 2, 1, {red, blue})
      .Rgb(EFI_HII_IIBT_IMAGE_24BIT_TRANS, 1, 2, {blue, k})
      .Bytes({EFI_HII_IIBT_SKIP1, 2})                   // ids 9, 10
      .Bytes({EFI_HII_IIBT_DUPLICATE, 1, 0})            // id 11 = id 1
      .Bytes({EFI_HII_IIBT_EXT1, 0x40, 5, 0xAA, 0xBB})  // no id
      .Bytes({EFI_HII_IIBT_IMAGE_PNG, 3, 0, 0, 0, 1, 2, 3})  // id 12, held undecoded
      .Bytes({EFI_HII_IIBT_SKIP2, 1, 0})                // id 13
      .Rgb(EFI_HII_IIBT_IMAGE_24BIT, 1, 1, {red});      // id 14
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(Publish(pkg.Build(), &h), EFI_SUCCESS);

  struct Case {
    EFI_IMAGE_ID id;
    UINT16 width, height;
    UINT32 flags;
    std::vector<Pixel> pixels;
  };
  // The high bit comes first. 0xB0 0x40 gives 10110000 and then 01, ten pixels, and the last six
  // bits are padding; 0xFF 0xC0 gives ten ones.
  const std::vector<Pixel> oneBit = {c1, c0, c1, c1, c0, c0, c0, c0, c0, c1,
                                     c1, c1, c1, c1, c1, c1, c1, c1, c1, c1};
  // In the 4-bit image the high half comes first: 0x12 0x30 reads as 1, 2, 3 with the last half
  // unused, and 0xF0 0xE0 reads as 15, 0, 14. Ids 9, 10, 12 and 13 are missing here because they
  // have no pixels to give.
  const Case cases[] = {
      {1, 10, 2, 0, oneBit},
      {2, 2, 1, EFI_IMAGE_TRANSPARENT, {c0, c1}},
      {3, 3, 2, 0, {Color(1), Color(2), Color(3), Color(15), Color(0), Color(14)}},
      {4, 1, 1, EFI_IMAGE_TRANSPARENT, {Color(7)}},
      {5, 3, 1, 0, {Color(5), Color(199), k}},
      {6, 1, 1, EFI_IMAGE_TRANSPARENT, {Color(7)}},
      {7, 2, 1, 0, {red, blue}},
      {8, 1, 2, EFI_IMAGE_TRANSPARENT, {blue, k}},
      {11, 10, 2, 0, oneBit},
      {14, 1, 1, 0, {red}},
  };
  for (const Case &c : cases) {
    EFI_IMAGE_INPUT info;
    EFI_STATUS status;
    const std::vector<Pixel> pixels = Pixels(h, c.id, &info, &status);
    ASSERT_EQ(status, EFI_SUCCESS) << "id " << c.id;
    EXPECT_EQ(info.Width, c.width) << "id " << c.id;
    EXPECT_EQ(info.Height, c.height) << "id " << c.id;
    EXPECT_EQ(info.Flags, c.flags) << "id " << c.id;
    EXPECT_EQ(Rgb(pixels), Rgb(c.pixels)) << "id " << c.id;
  }
  // Skipped, undecoded and unknown ids, id 0 and an unknown list.
  for (EFI_IMAGE_ID id : {9, 10, 12, 13, 15, 0xFFFF}) {
    EFI_IMAGE_INPUT info;
    EFI_STATUS status;
    Pixels(h, id, &info, &status);
    EXPECT_EQ(status, EFI_NOT_FOUND) << "id " << id;
  }
  EFI_IMAGE_INPUT info{};
  EXPECT_EQ(image->GetImage(image, h, 0, &info), EFI_INVALID_PARAMETER);
  EXPECT_EQ(image->GetImage(image, h, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(image->GetImage(image, reinterpret_cast<EFI_HII_HANDLE>(0x1230), 1, &info), EFI_NOT_FOUND);
  EFI_IMAGE_OUTPUT *blt = nullptr;
  // Id 0 counts as not found when drawing, while GetImage above calls it an invalid parameter.
  EXPECT_EQ(image->DrawImageId(image, 0, h, 0, &blt, 0, 0), EFI_NOT_FOUND);
  EXPECT_EQ(image->DrawImageId(image, 0, h, 9, &blt, 0, 0), EFI_NOT_FOUND);
  // A failed draw must not leave an allocated output behind.
  EXPECT_EQ(blt, nullptr);
}

TEST_F(ImageTest, MalformedImagePackagesAreRefused) {
  // A valid package that some cases below damage in one place. It is registered unchanged at the
  // end, which shows that the damage caused the refusals.
  const ImagePackage good = [] {
    ImagePackage p;
    p.palettes = {Palette(2)};
    p.Indexed(EFI_HII_IIBT_IMAGE_1BIT, 1, 8, 2, {0xAA, 0x55});
    return p;
  }();
  auto truncated = [&] {
    std::vector<UINT8> pkg = good.Build(false);
    // Type, palette number, width and height take 1 + 1 + 2 + 2 = 6 bytes, so the cut removes the
    // bitmap data and the palettes behind it.
    pkg.resize(sizeof(EFI_HII_IMAGE_PACKAGE_HDR) + 6);  // inside the bitmap
    SetHiiPackageHeader(pkg.data(), (UINT32)pkg.size(), EFI_HII_PACKAGE_IMAGES);
    // The length was rewritten first, so this copy already holds it and writing it back keeps it.
    // The palette offset is cleared because the palettes are gone, which leaves the missing bitmap
    // as the fault to find.
    EFI_HII_IMAGE_PACKAGE_HDR hdr;
    std::memcpy(&hdr, pkg.data(), sizeof(hdr));
    hdr.PaletteInfoOffset = 0;
    std::memcpy(pkg.data(), &hdr, sizeof(hdr));
    return pkg;
  };
  auto withBlocks = [](std::initializer_list<UINT8> bytes, bool end = true) {
    ImagePackage p;
    p.Bytes(bytes);
    return p.Build(end);
  };
  // Moves only the palette offset; the blocks and the package length stay valid.
  auto paletteOffset = [&](UINT32 offset) {
    std::vector<UINT8> pkg = good.Build();
    std::memcpy(&pkg[offsetof(EFI_HII_IMAGE_PACKAGE_HDR, PaletteInfoOffset)], &offset, sizeof(offset));
    return pkg;
  };
  struct Case {
    const char *what;
    std::vector<UINT8> package;
  };
  // The 24-bit block claims 2 x 2 pixels, 12 bytes, and brings 3. The duplicate is the first
  // block, so id 1 does not exist before it. SKIP2 uses up 65535 ids, and the SKIP1 after it asks
  // for one more.
  const Case cases[] = {
      {"bitmap cut short", truncated()},
      {"no END block", withBlocks({EFI_HII_IIBT_SKIP1, 1}, false)},
      {"24-bit block past the end", withBlocks({EFI_HII_IIBT_IMAGE_24BIT, 2, 0, 2, 0, 1, 2, 3})},
      {"duplicate of a later id", withBlocks({EFI_HII_IIBT_DUPLICATE, 1, 0})},
      {"unknown block type", withBlocks({0x7E})},
      {"extension longer than the package", withBlocks({EFI_HII_IIBT_EXT2, 1, 0xFF, 0x7F})},
      {"more than 65535 ids", withBlocks({EFI_HII_IIBT_SKIP2, 0xFF, 0xFF, EFI_HII_IIBT_SKIP1, 1})},
      {"palettes past the end", paletteOffset(0x7FFF)},
  };
  for (const Case &c : cases) {
    EFI_HII_HANDLE h = nullptr;
    EXPECT_EQ(Publish(c.package, &h), EFI_INVALID_PARAMETER) << c.what;
  }
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(Publish(good.Build(), &h), EFI_SUCCESS);
}

TEST_F(ImageTest, NewAndSetImageSurviveAnExport) {
  ImagePackage pkg;
  pkg.palettes = {Palette(2)};
  // Id 1 is the image and id 2 is skipped, which leaves 3 as the next id.
  pkg.Indexed(EFI_HII_IIBT_IMAGE_1BIT, 1, 2, 1, {0x80}).Bytes({EFI_HII_IIBT_SKIP1, 1});
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(Publish(pkg.Build(), &h), EFI_SUCCESS);

  std::vector<Pixel> added = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  EFI_IMAGE_INPUT input{EFI_IMAGE_TRANSPARENT, 3, 1, added.data()};
  EFI_IMAGE_ID id = 0;
  ASSERT_EQ(image->NewImage(image, h, &id, &input), EFI_SUCCESS);
  EXPECT_EQ(id, 3);
  std::vector<Pixel> replaced = {{0xA, 0xB, 0xC, 0}};
  EFI_IMAGE_INPUT one{0, 1, 1, replaced.data()};
  // The replacement differs in size and format from the 1-bit original, so the image's block
  // cannot simply be overwritten in place.
  ASSERT_EQ(image->SetImage(image, h, 1, &one), EFI_SUCCESS);
  EXPECT_EQ(image->SetImage(image, h, 2, &one), EFI_NOT_FOUND);  // skipped
  EXPECT_EQ(image->SetImage(image, h, 4, &one), EFI_NOT_FOUND);
  EXPECT_EQ(image->SetImage(image, h, 0, &one), EFI_INVALID_PARAMETER);
  EXPECT_EQ(image->NewImage(image, h, nullptr, &one), EFI_INVALID_PARAMETER);

  // The re-encoded package is exported and read back by another list.
  UINTN size = 0;
  ASSERT_EQ(db->ExportPackageLists(db, h, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  std::vector<UINT8> exported(size);
  ASSERT_EQ(db->ExportPackageLists(db, h, &size, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(exported.data())),
            EFI_SUCCESS);
  // The first list has to go before its export is registered: the same GUID without a driver
  // handle would be refused as a duplicate.
  ASSERT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
  ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(exported.data()), nullptr, &h),
            EFI_SUCCESS);
  EFI_IMAGE_INPUT info;
  EFI_STATUS status;
  EXPECT_EQ(Rgb(Pixels(h, 1, &info, &status)), Rgb(replaced));
  Pixels(h, 2, &info, &status);
  // The skipped id must survive the re-encoding, or the image at id 3 would move down to 2.
  EXPECT_EQ(status, EFI_NOT_FOUND);
  EXPECT_EQ(Rgb(Pixels(h, 3, &info, &status)), Rgb(added));
  // info still describes id 3, the last image read.
  EXPECT_EQ(info.Flags, EFI_IMAGE_TRANSPARENT);

  // A list without images gets its first image package from NewImage.
  fwbuild::IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, 1, 0);
  const std::vector<UINT8> plain = fwbuild::PackageListBuilder(kFormSetGuid).Add(ifr.FormPackage()).Build();
  EFI_HII_HANDLE other = nullptr;
  ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(plain.data()), nullptr,
                               &other),
            EFI_SUCCESS);
  ASSERT_EQ(image->NewImage(image, other, &id, &one), EFI_SUCCESS);
  EXPECT_EQ(id, 1);
  size = 0;
  EXPECT_EQ(db->ListPackageLists(db, EFI_HII_PACKAGE_IMAGES, nullptr, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  // Both the re-registered list and the one that has just gained an image are counted.
  EXPECT_EQ(size, 2 * sizeof(EFI_HII_HANDLE));
}

// A 3x2 image with black pixels, drawn on a 4x3 target filled with bg.
class DrawTest : public ImageTest {
 protected:
  static constexpr Pixel bg{9, 9, 9, 0};
  static constexpr Pixel a{1, 2, 3, 0}, b{4, 5, 6, 0}, black{0, 0, 0, 0};
  // Two rows of three: a, black, b and then black, a, b. Black in both rows gives transparency
  // something to leave out.
  std::vector<Pixel> source = {a, black, b, black, a, b};

  // The target after drawing at (x, y): black shows through when transparent, the rest is clipped.
  std::vector<Pixel> Expected(UINTN x, UINTN y, bool transparent, UINTN w = 4, UINTN h = 3) const {
    // A model of the drawing, written apart from the protocol. For example, at (2, 2) with
    // transparency only a lands: the next pixel is black, the third is past column 3, and the
    // second row is below the target.
    std::vector<Pixel> out(w * h, bg);
    for (UINTN sy = 0; sy < 2; ++sy) {
      for (UINTN sx = 0; sx < 3; ++sx) {
        const Pixel p = source[sy * 3 + sx];
        if (x + sx >= w || y + sy >= h || (transparent && Rgb(p) == 0)) continue;
        out[(y + sy) * w + x + sx] = p;
      }
    }
    return out;
  }
};

TEST_F(DrawTest, IntoABitmapWithTransparencyAndClipping) {
  struct Case {
    EFI_HII_DRAW_FLAGS flags;
    UINT32 imageFlags;
    UINTN x, y;
    bool transparent;
  };
  // By default the image's own flag decides on transparency, and the two force flags override it
  // either way. Parts outside the target are cut even without the clip flag, and a position wholly
  // outside still succeeds.
  const Case cases[] = {
      {EFI_HII_DRAW_FLAG_DEFAULT, 0, 0, 0, false},
      {EFI_HII_DRAW_FLAG_DEFAULT, EFI_IMAGE_TRANSPARENT, 1, 0, true},
      {EFI_HII_DRAW_FLAG_FORCE_OPAQUE, EFI_IMAGE_TRANSPARENT, 0, 1, false},
      {EFI_HII_DRAW_FLAG_FORCE_TRANS, 0, 0, 0, true},
      {EFI_HII_DRAW_FLAG_CLIP, 0, 2, 2, false},  // only 2x1 fits
      {EFI_HII_DRAW_FLAG_DEFAULT, 0, 3, 1, false},
      {EFI_HII_DRAW_FLAG_DEFAULT, 0, 4, 0, false},  // wholly outside: nothing drawn
      {EFI_HII_DRAW_FLAG_DEFAULT, 0, 0, 3, false},
  };
  for (const Case &c : cases) {
    // A fresh target for each case, so earlier drawings cannot leak into the comparison.
    std::vector<Pixel> target(4 * 3, bg);
    EFI_IMAGE_OUTPUT out{4, 3, {}};
    out.Image.Bitmap = target.data();
    EFI_IMAGE_OUTPUT *blt = &out;
    EFI_IMAGE_INPUT input{c.imageFlags, 3, 2, source.data()};
    ASSERT_EQ(image->DrawImage(image, c.flags, &input, &blt, c.x, c.y), EFI_SUCCESS);
    EXPECT_EQ(blt, &out);
    EXPECT_EQ(Rgb(target), Rgb(Expected(c.x, c.y, c.transparent))) << "flags " << c.flags << " at " << c.x << "," << c.y;
  }
}

TEST_F(DrawTest, AllocatesTheBitmapWhenNoneIsGiven) {
  // The allocated output takes the image's size, 3 x 2, when it is drawn at the origin.
  EFI_IMAGE_INPUT input{0, 3, 2, source.data()};
  EFI_IMAGE_OUTPUT *blt = nullptr;
  ASSERT_EQ(image->DrawImage(image, EFI_HII_DRAW_FLAG_DEFAULT, &input, &blt, 0, 0), EFI_SUCCESS);
  ASSERT_NE(blt, nullptr);
  EXPECT_EQ(blt->Width, 3);
  EXPECT_EQ(blt->Height, 2);
  EXPECT_EQ(Rgb(std::vector<Pixel>(blt->Image.Bitmap, blt->Image.Bitmap + 6)), Rgb(source));
  bs()->FreePool(blt->Image.Bitmap);
  bs()->FreePool(blt);

  EXPECT_EQ(image->DrawImage(image, 0, nullptr, &blt, 0, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(image->DrawImage(image, 0, &input, nullptr, 0, 0), EFI_INVALID_PARAMETER);
  // With no output a bitmap can be allocated, as above, but a screen cannot, so direct drawing
  // refuses the null.
  blt = nullptr;
  EXPECT_EQ(image->DrawImage(image, EFI_HII_DIRECT_TO_SCREEN_IMAGE, &input, &blt, 0, 0), EFI_INVALID_PARAMETER);
}

TEST_F(DrawTest, StraightOntoTheScreenClippedAtItsEdge) {
  host::GraphicsOutputDevice display;
  ASSERT_EQ(display.Install(bs()), EFI_SUCCESS);
  const UINT32 W = display.Width(), H = display.Height();
  // Only the bottom-right 4 x 3 corner is prepared. It has the size of the model's target, so
  // Expected can be used unchanged.
  for (UINT32 y = H - 3; y < H; ++y)
    for (UINT32 x = W - 4; x < W; ++x) display.Screen().At(x, y) = bg;
  EFI_IMAGE_OUTPUT screen{(UINT16)W, (UINT16)H, {}};
  screen.Image.Screen = display.Protocol();
  EFI_IMAGE_OUTPUT *blt = &screen;

  // Published, then drawn by id: transparent, with its lower-right part off the screen.
  ImagePackage pkg;
  pkg.Rgb(EFI_HII_IIBT_IMAGE_24BIT_TRANS, 3, 2, source);
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(Publish(pkg.Build(), &h), EFI_SUCCESS);
  // (W - 2, H - 1) is (2, 2) inside that corner, where the one pixel that is neither black nor
  // clipped is a.
  ASSERT_EQ(image->DrawImageId(image, EFI_HII_DIRECT_TO_SCREEN_IMAGE, h, 1, &blt, W - 2, H - 1), EFI_SUCCESS);
  std::vector<Pixel> shown;
  for (UINT32 y = H - 3; y < H; ++y)
    for (UINT32 x = W - 4; x < W; ++x) shown.push_back(display.Screen().At(x, y));
  EXPECT_EQ(Rgb(shown), Rgb(Expected(2, 2, true)));

  // Opaque: black is drawn too.
  ASSERT_EQ(image->DrawImageId(image, EFI_HII_DIRECT_TO_SCREEN_IMAGE | EFI_HII_DRAW_FLAG_FORCE_OPAQUE, h, 1, &blt,
                               W - 4, H - 3),
            EFI_SUCCESS);
  shown.clear();
  for (UINT32 y = H - 3; y < H; ++y)
    for (UINT32 x = W - 4; x < W; ++x) shown.push_back(display.Screen().At(x, y));
  // The screen is not cleared between the two drawings, so the expected picture starts from the
  // first. The opaque image covers rows 0 and 1 and leaves the earlier pixel in row 2.
  std::vector<Pixel> expected = Expected(2, 2, true);
  for (UINTN y = 0; y < 2; ++y)
    for (UINTN x = 0; x < 3; ++x) expected[y * 4 + x] = source[y * 3 + x];
  EXPECT_EQ(Rgb(shown), Rgb(expected));
}

}  // namespace
}  // namespace vexo::test
