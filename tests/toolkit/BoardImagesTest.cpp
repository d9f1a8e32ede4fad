// The demo board's image package through the board's own resource reader, and the built-in
// font, as the graphical session reads them.
#include <gtest/gtest.h>

#include <uefi/ResourcePackage.h>

#include "DemoBoardImage.h"
#include "ToolkitWorld.h"
#include "gfx/Typeface.h"
#include "toolkit/images/ImageLoaders.h"
#include "toolkit/images/ImagePackage.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class BoardImages : public ToolkitWorld {
 protected:
  void SetUp() override {
    ToolkitWorld::SetUp();
    InstallDemoBoardImage(platform(), &reader);
  }
  RESOURCE_PACKAGE_READER_PROTOCOL *reader = nullptr;
};

TEST_F(BoardImages, CursorsComeFromTheRegisteredImagePackage) {
  PlaceholderHolder *holder = GetPlaceholderImage();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Image, nullptr);  // no volume carries invalid.png
  EXPECT_EQ(LoadImageById(holder, &kImagePackageGuid, 1, kArrowCursorImageId), nullptr);  // not registered

  ASSERT_EQ(reader->RegisterPackage(&kImagePackageGuid), EFI_SUCCESS);
  for (UINT16 id : {kArrowCursorImageId, kHandCursorImageId}) {
    SCOPED_TRACE(id);
    ImageRef cursor = LoadImageById(holder, &kImagePackageGuid, 1, id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->Width(), 32);
    EXPECT_EQ(cursor->Height(), 32);
    EXPECT_EQ(gfx::ColorA(cursor->ColorAt(31, 0)), 0u);  // clear around the shape
    EXPECT_EQ(gfx::ColorA(cursor->ColorAt(0, 31)), 0u);
  }
  // The arrow's body is white and opaque, its shadow half clear.
  ImageRef arrow = LoadImageById(holder, &kImagePackageGuid, 1, kArrowCursorImageId);
  EXPECT_EQ(arrow->ColorAt(6, 12), 0xFFFFFFFFu);
  const UINT32 shadowAlpha = gfx::ColorA(arrow->ColorAt(5, 27));
  EXPECT_GT(shadowAlpha, 0u);
  EXPECT_LT(shadowAlpha, 255u);
  ASSERT_EQ(reader->UnregisterPackage(&kImagePackageGuid), EFI_SUCCESS);
}

TEST_F(BoardImages, DefaultTypefaceIsTheBuiltInFont) {
  std::shared_ptr<gfx::Typeface> face = gfx::Typeface::Default();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->FamilyName(), "DejaVu Sans");
  EXPECT_GT(face->Cache(16, true).Get(U'A').advance, 0);
}

}  // namespace
