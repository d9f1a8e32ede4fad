/*
 * Loads images by id, by path and from raw pixels, and checks which requests reach the resource
 * reader and which bitmap comes back. SetUp writes a 4x4 placeholder to a mounted volume, installs
 * a recording reader that serves an 8x8 PNG, then takes the placeholder's holder; that order
 * matters because the holder needs the file. Tests compare results with the holder's image to tell
 * a failed load from a real one. Bitmap identity and the count of recorded calls show what came
 * from a cache. The served PNG is shared static state, which tests empty and refill to turn
 * failure into success.
 */
#include <gtest/gtest.h>

#include <uefi/ResourcePackage.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolkitWorld.h"
#include "fv/FirmwareVolumeProtocols.h"
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/SectionWriter.h"
#include "gfx/ImageWriters.h"
#include "toolkit/images/ImageLoaders.h"
#include "toolkit/images/ImagePackage.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// An opaque PNG of one colour (R, G, B), width x height.
std::vector<UINT8> SolidPng(int width, int height, UINT8 r, UINT8 g, UINT8 b) {
  std::vector<UINT8> rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return EncodePng(width, height, rgba);
}

// A stand-in for the board's resource reader that serves one PNG for every id and records
// which routine was called with what.
struct RecordingReader {
  struct Call {
    bool indexed;
    EFI_GUID package;
    UINT16 id;
    UINT32 group;
    UINT32 index;
  };
  // Static because the protocol's routines are plain function pointers without an object. The list
  // therefore outlives a test, and SetUp has to clear it.
  static inline std::vector<Call> calls;
  // Callers get a pointer into this vector's own storage, so it must not change during a load.
  // Emptying it makes both routines fail.
  static inline std::vector<UINT8> png;

  static EFI_STATUS EFIAPI GetImage(const EFI_GUID *Package, UINT16 Id, VOID **Bytes, UINTN *Size) {
    calls.push_back({false, *Package, Id, 0, 0});
    return Serve(Bytes, Size);
  }
  static EFI_STATUS EFIAPI GetIndexedImage(const EFI_GUID *Package, UINT16 Id, UINT32 Group, UINT32 Index,
                                           VOID **Bytes, UINTN *Size) {
    calls.push_back({true, *Package, Id, Group, Index});
    return Serve(Bytes, Size);
  }
  static EFI_STATUS Serve(VOID **Bytes, UINTN *Size) {
    // The caller has already recorded the request by now, so failed loads count in calls as well.
    if (png.empty()) return EFI_NOT_FOUND;
    *Bytes = png.data();
    *Size = png.size();
    return EFI_SUCCESS;
  }
};

class ImageCaches : public ToolkitWorld {
 protected:
  void SetUp() override {
    ToolkitWorld::SetUp();
    Mount(u"VEXO");
    WriteFile(0, "invalid.png", SolidPng(4, 4, 255, 0, 255));
    RecordingReader::calls.clear();
    RecordingReader::png = SolidPng(8, 8, 0, 128, 255);
    reader_.Revision = 1;
    reader_.GetImage = RecordingReader::GetImage;
    reader_.GetIndexedImage = RecordingReader::GetIndexedImage;
    InstallFakeProtocol(RESOURCE_PACKAGE_READER_PROTOCOL_GUID, &reader_);
    holder_ = GetPlaceholderImage();
    ASSERT_NE(holder_, nullptr);
    ASSERT_NE(holder_->Image, nullptr);
    ASSERT_EQ(holder_->Image->Width(), 4);
  }

  void TearDown() override {
    RecordingReader::png.clear();
    ToolkitWorld::TearDown();
  }

  RESOURCE_PACKAGE_READER_PROTOCOL reader_{};
  PlaceholderHolder *holder_ = nullptr;
};

constexpr EFI_GUID kOtherPackage = {0x0a0b0c0d, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kFvImageFile = {0xf1f1f1f1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// The second load names another package but the same id 7, and still no second request reaches the
// reader. The id alone picks the cached bitmap, so the package of the first load decides its
// content.
TEST_F(ImageCaches, OneIdIsOneBitmapWhateverPackageItNames) {
  ImageRef first = LoadImageById(holder_, &kImagePackageGuid, 1, 7);
  ImageRef second = LoadImageById(holder_, &kOtherPackage, 1, 7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 8);
  EXPECT_EQ(first, second);
  ASSERT_EQ(RecordingReader::calls.size(), 1u);
  EXPECT_TRUE(RecordingReader::calls[0].package == kImagePackageGuid);
}

TEST_F(ImageCaches, FrameRunsGoThroughTheIndexedRoutine) {
  struct Case {
    UINT16 id;
    bool indexed;
    UINT32 index;
  };
  // Two runs of 30 ids sit side by side, 2385 to 2414 and 2415 to 2444. The index is the id less
  // the first id of its run: 2414 - 2385 = 29, while 2415 starts again at 0. The neighbours 2384
  // and 2445 use the plain routine.
  const Case cases[] = {{2384, false, 0}, {2385, true, 0},  {2414, true, 29}, {2415, true, 0},
                        {2444, true, 29}, {2445, false, 0}, {2560, false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    RecordingReader::calls.clear();
    ASSERT_NE(LoadImageById(holder_, &kImagePackageGuid, 1, c.id), holder_->Image);
    ASSERT_EQ(RecordingReader::calls.size(), 1u);
    const RecordingReader::Call &call = RecordingReader::calls[0];
    EXPECT_EQ(call.indexed, c.indexed);
    EXPECT_EQ(call.id, c.id);
    if (c.indexed) {
      EXPECT_EQ(call.group, 28u);
      EXPECT_EQ(call.index, c.index);
    }
  }
}

TEST_F(ImageCaches, AFailedLoadAnswersThePlaceholderAndIsTriedAgain) {
  RecordingReader::png.clear();
  EXPECT_EQ(LoadImageById(holder_, &kImagePackageGuid, 1, 9), holder_->Image);
  RecordingReader::png = SolidPng(2, 2, 1, 2, 3);
  ImageRef found = LoadImageById(holder_, &kImagePackageGuid, 1, 9);
  ASSERT_NE(found, holder_->Image);
  EXPECT_EQ(found->Width(), 2);
  // Two requests show that the failure was not cached: the first got nothing, the second went back
  // to the reader.
  EXPECT_EQ(RecordingReader::calls.size(), 2u);

  // The same for a path: missing, then written, then found.
  EXPECT_EQ(LoadImageByPath(holder_, "file://later.png"), holder_->Image);
  EXPECT_EQ(LoadImageByPath(holder_, "file://later.png"), holder_->Image);
  WriteFile(0, "later.png", SolidPng(3, 5, 9, 9, 9));
  ImageRef later = LoadImageByPath(holder_, "file://later.png");
  ASSERT_NE(later, holder_->Image);
  EXPECT_EQ(later->Height(), 5);
  // With the file gone, an equal bitmap below can come only from the cache.
  std::filesystem::remove(volumes_[0].folder / "later.png");
  EXPECT_EQ(LoadImageByPath(holder_, "file://later.png"), later);  // decoded once, kept
}

TEST_F(ImageCaches, PathsOfTheKeyFieldsSizeAreRefused) {
  // 256 - 7 - 4 leaves 245 letters, so the path has 256 characters before its terminating zero and
  // is refused. One letter fewer gives 255, which fits in 256 bytes with the zero.
  const std::string name(256 - 7 - 4, 'p');  // "file://" + name + ".png" is 256 bytes
  // The file really exists, so the placeholder answer comes from the path's length and not from a
  // missing file.
  WriteFile(0, name + ".png", SolidPng(3, 3, 1, 1, 1));
  EXPECT_EQ(LoadImageByPath(holder_, ("file://" + name + ".png").c_str()), holder_->Image);
  WriteFile(0, name.substr(1) + ".png", SolidPng(3, 3, 1, 1, 1));
  EXPECT_NE(LoadImageByPath(holder_, ("file://" + name.substr(1) + ".png").c_str()), holder_->Image);
}

TEST_F(ImageCaches, APixelImageReplacesAnFvImageWhileItsHolderStillDrawsIt) {
  fwbuild::FvBuilder fv(fwbuild::FvOptions{});
  fwbuild::Bytes run;
  fwbuild::AppendSection(run, fwbuild::MakeRawSection(SolidPng(6, 6, 255, 0, 0)));
  fv.AddFile({kFvImageFile, EFI_FV_FILETYPE_FREEFORM, run});
  EFI_HANDLE volume = nullptr;
  ASSERT_EQ(host::InstallFirmwareVolume(platform(), *fv.Build(), &volume), EFI_SUCCESS);

  ImageRef fromFv = LoadImageById(holder_, &kFvImageFile, 1, 0);
  ASSERT_NE(fromFv, holder_->Image);
  ASSERT_EQ(fromFv->Width(), 6);
  EXPECT_EQ(LoadImageById(holder_, &kFvImageFile, 1, 0), fromFv);

  const std::vector<UINT32> pixels(4 * 2, 0xFF00FF00);
  // The pixel loader takes its key as raw bytes. Passing the file's GUID makes both loaders share
  // one entry, so the later load by that GUID answers the pixel image.
  const auto *key = reinterpret_cast<const UINT8 *>(&kFvImageFile);
  ImageRef fromPixels = LoadImageFromPixels(holder_, pixels.data(), pixels.size() * 4, 4, 2, key);
  ASSERT_NE(fromPixels, fromFv);
  EXPECT_EQ(LoadImageById(holder_, &kFvImageFile, 1, 0), fromPixels);
  EXPECT_EQ(fromPixels->PixelAt(3, 1), 0xFF00FF00u);
  // The old bitmap lives on in its holder.
  EXPECT_EQ(fromFv->ColorAt(5, 5), 0xFFFF0000u);

  // The same key again: the second block replaces the first; a short block leaves the rest clear.
  ImageRef again = LoadImageFromPixels(holder_, pixels.data(), 4, 4, 2, key);
  // Four bytes are one pixel, so only (0, 0) is filled. The entry gets a new bitmap rather than
  // new pixels in the old one, and fromPixels keeps its green at (1, 0).
  EXPECT_NE(again, fromPixels);
  EXPECT_EQ(again->PixelAt(0, 0), 0xFF00FF00u);
  EXPECT_EQ(again->PixelAt(1, 0), 0u);
  EXPECT_EQ(fromPixels->PixelAt(1, 0), 0xFF00FF00u);
  // A block larger than the bitmap is cut at the bitmap's size.
  EXPECT_NE(LoadImageFromPixels(holder_, pixels.data(), pixels.size() * 4, 2, 1, key), holder_->Image);
  EXPECT_EQ(LoadImageFromPixels(holder_, nullptr, 16, 2, 2, key), holder_->Image);
  EXPECT_EQ(LoadImageFromPixels(holder_, pixels.data(), 0, 2, 2, key), holder_->Image);
}

TEST_F(ImageCaches, WithoutAPlaceholderFileTheLoadersAnswerNothing) {
  // The holder from SetUp belongs to the state dropped here, so the test takes a new one and
  // leaves holder_ alone.
  ResetDriverState();
  RunLibraryConstructors(nullptr, st());
  std::filesystem::remove(volumes_[0].folder / "invalid.png");
  PlaceholderHolder *holder = GetPlaceholderImage();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Image, nullptr);
  // The holder exists and stays the same even without an image. Callers have to check its Image,
  // since failed loads then answer null.
  EXPECT_EQ(GetPlaceholderImage(), holder);
  EXPECT_EQ(LoadImageByPath(holder, "file://missing.png"), nullptr);
  EXPECT_EQ(LoadImageById(holder, &kFvImageFile, 1, 0), nullptr);
}

}  // namespace
