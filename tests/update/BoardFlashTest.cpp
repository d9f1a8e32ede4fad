// The demo board image: its flash driver runs at boot with the board's identity, and the
// front end's own file carries the build settings the update code reads.
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "board/data/BoardGuids.h"
#include "board/data/BoardIdentity.h"
#include "board/driver/BoardImageDispatch.h"
#include "engine/core/EngineGlobals.h"
#include "engine/util/Utf16.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "update/image/UpdateImages.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo::test {
namespace {

class BoardFlashTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetDriverState();
    gST = st();
    gBS = bs();
    gRT = rt();
    std::vector<UINT8> image;
    ASSERT_TRUE(board::ReadBoardImage(VEXO_BOARD_FD, &image)) << VEXO_BOARD_FD;
    ASSERT_EQ(board::DispatchBoardImage(platform(), std::move(image), false, &dispatched_), EFI_SUCCESS);
  }
  void TearDown() override {
    ResetDriverState();
    PlatformFixture::TearDown();
  }
  board::BoardDispatchResult dispatched_;
};

TEST_F(BoardFlashTest, TheBoardsFlashDriverDescribesTheRunningFirmware) {
  EXPECT_EQ(dispatched_.flashDriverStatus, EFI_SUCCESS);
  FlashInterface *flash = nullptr;
  ASSERT_EQ(LocateFlashInterface(&flash), EFI_SUCCESS);
  FlashImageIdentity identity{};
  ASSERT_EQ(ReadFlashImageIdentity(flash, &identity), EFI_SUCCESS);
  EXPECT_STREQ(identity.ModelName, board::kBoardModelName);
  EXPECT_STREQ(identity.VersionPart1, board::kBoardVersionPart1);
  EXPECT_STREQ(identity.VersionPart2, board::kBoardVersionPart2);
  EXPECT_STREQ(identity.ReleaseDate, board::kBoardBuildDate);
}

EFI_STATUS EFIAPI NotStarted(EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_UNSUPPORTED; }

TEST_F(BoardFlashTest, TheFrontEndReadsItsBuildSettingsFromItsOwnFile) {
  // The front end's image is loaded, not started: its handle is what the driver reads through.
  host::RegisterHostEntryPoint(board::kFrontEndEntryName, NotStarted);
  ASSERT_EQ(board::LoadFrontEnd(platform(), dispatched_.fvHandle, &gImageHandle), EFI_SUCCESS);
  host::UnregisterHostEntryPoint(board::kFrontEndEntryName);
  const UpdateBuildSettings &settings = GetUpdateBuildSettings();
  EXPECT_STREQ(settings.ModelId, board::kBoardModelId);
  EXPECT_STREQ(settings.BuildDate, board::kBoardBuildDate);
  EXPECT_EQ(StrLen16(settings.ConsoleLockPassword), kConsoleLockPasswordChars);
}

}  // namespace
}  // namespace vexo::test
