// The demo board image: its flash driver runs at boot with the board's identity, and the
// front end's own file carries the build settings the update code reads.
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "board/data/BoardGuids.h"
#include "board/data/BoardIdentity.h"
#include "board/driver/BoardImageDispatch.h"
#include "engine/core/EngineGlobals.h"
#include "lib/Utf16.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "update/image/UpdateImages.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo::test {
namespace {

// Boots the demo board image on the host platform and checks what its drivers and files report.
// SetUp reads the image and dispatches it, keeping the flash driver's status and the firmware
// volume handle for the tests. One test reads the running identity through the flash interface;
// the others load the front end from that volume first, then read its build settings or check a
// sample update file. Driver state is global, so it is reset both before and after each test.
class BoardFlashTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetDriverState();
    // The globals must point at this test's tables after the reset and before the board's drivers
    // are dispatched.
    gST = st();
    gBS = bs();
    gRT = rt();
    std::vector<UINT8> image;
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
    // dispatched image.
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

// An entry point to register under the front end's name. It reports failure if it is ever started.
EFI_STATUS EFIAPI NotStarted(EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_UNSUPPORTED; }

// The front end's image loaded, not started: its handle is the driver's own, which it reads
// its file through and loads flash drivers under.
void LoadFrontEndImage(host::Platform &platform, EFI_HANDLE fv) {
  // Registered just for the load and removed straight after, so the name does not stay bound for
  // later tests.
  host::RegisterHostEntryPoint(board::kFrontEndEntryName, NotStarted);
  EXPECT_EQ(board::LoadFrontEnd(platform, fv, &gImageHandle), EFI_SUCCESS);
  host::UnregisterHostEntryPoint(board::kFrontEndEntryName);
}

TEST_F(BoardFlashTest, TheFrontEndReadsItsBuildSettingsFromItsOwnFile) {
  LoadFrontEndImage(platform(), dispatched_.fvHandle);
  const UpdateBuildSettings &settings = GetUpdateBuildSettings();
  EXPECT_STREQ(settings.ModelId, board::kBoardModelId);
  EXPECT_STREQ(settings.BuildDate, board::kBoardBuildDate);
  // Compares the length alone, which must fill the field's full character count.
  EXPECT_EQ(StrLen16(settings.ConsoleLockPassword), kConsoleLockPasswordChars);
}

TEST_F(BoardFlashTest, TheBoardsSampleUpdateFilePassesTheCheck) {
  std::vector<UINT8> file;
  ASSERT_TRUE(board::ReadBoardImage(VEXO_BOARD_SAMPLE_UPDATE, &file)) << VEXO_BOARD_SAMPLE_UPDATE;
  LoadFrontEndImage(platform(), dispatched_.fvHandle);
  ASSERT_EQ(CheckFirmwareImage(file.data(), file.size()), EFI_SUCCESS);
  FlashInterface *flash = nullptr;
  EFI_STATUS status = LocateFlashInterface(&flash);
  // Receives the lookup's status together with the pointer, so the status is passed on here rather
  // than asserted first.
  ASSERT_EQ(VerifyImageWithFlashInterface(file.data(), status, flash), EFI_SUCCESS);
  FlashImageIdentity identity{};
  ASSERT_EQ(ReadFlashImageIdentity(flash, &identity), EFI_SUCCESS);
  EXPECT_STREQ(identity.VersionPart2, "10");
}

}  // namespace
}  // namespace vexo::test
