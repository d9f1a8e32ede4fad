// The whole road of a firmware file on a USB stick: made by `vexo-fwbuild update-image`, read
// by volume path, its signed flash driver found and started, the new identity read, written
// with the progress counter running down to 0, and run as the firmware of the next boot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "UpdateWorld.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "fwbuild/image/HostImageWriter.h"
#include "storage/Storage.h"
#include "update/files/UsbFiles.h"
#include "update/image/UpdateImages.h"

namespace vexo::test {
namespace {

// What the progress hook saw: the counter after each step.
std::vector<UINT32> gSeen;
// Kept apart from gSeen so that a begin hook that never ran is told apart from a progress hook
// that recorded nothing.
bool gBegun = false;
VOID RecordBegin() { gBegun = true; }
// Turns the pair into a countdown: with a maximum of 5, the values 1 to 5 are stored as 4, 3, 2,
// 1, 0. A failed read stores nothing, so it shows up later as a vector that is too short.
VOID EFIAPI RecordProgress() {
  UINT32 value = 0, maximum = 0;
  if (ReadFlashProgress(&value, &maximum)) gSeen.push_back(maximum - value);
}

class UpdateFromUsbTest : public UpdateWorld {
 protected:
  // The two recordings are globals that outlive the fixture, so they are emptied here for the next
  // test.
  void TearDown() override {
    gSeen.clear();
    gBegun = false;
    UpdateWorld::TearDown();
  }
  // Falls back to the current directory when VEXO_BINARY_DIR is not set.
  static std::string Tool() {
    const char *dir = std::getenv("VEXO_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/fwbuild/tool/vexo-fwbuild";
  }
  // Starts the board's flash driver as the firmware core does at boot.
  void StartRunningFlashDriver() {
    // A failed ASSERT in here leaves only this helper; the calling test carries on, and its own
    // identity checks have to catch it.
    Bytes image = *fwbuild::SignImage(*fwbuild::BuildHostImage("DemoFlashDriver", fwbuild::HostImageKind::BootServiceDriver),
                                      TestDbKey());
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(bs()->LoadImage(FALSE, gImageHandle, nullptr, image.data(), image.size(), &handle), EFI_SUCCESS);
    ASSERT_EQ(bs()->StartImage(handle, nullptr, nullptr), EFI_SUCCESS);
  }
};

TEST_F(UpdateFromUsbTest, AFileMadeByTheToolIsReadCheckedAndWrittenAndRunsAfterTheReset) {
  const std::filesystem::path stick = NewFolder();
  const std::filesystem::path keyFile = TempDir() / "update.key", certFile = TempDir() / "update.crt";
  // The tool takes key and certificate as file paths, so the in-memory test key goes to disk as
  // PEM first.
  const std::string keyPem = fwbuild::PrivateKeyPem(TestDbKey());
  const std::string certPem = fwbuild::CertificatePem(TestDbKey().certificate);
  WriteHostFile(keyFile, Bytes(keyPem.begin(), keyPem.end()));
  WriteHostFile(certFile, Bytes(certPem.begin(), certPem.end()));
  // The shell splits this line, hence the quotes around the model name with its spaces. The
  // version stays two arguments, which come back as VersionPart1 and VersionPart2.
  const std::string command = Tool() + " update-image -o " + (stick / "Q770V410.CAP").string() +
                              " --model 'KYX Q770-NOVA MARINE' --version 04 10 --date 11/02/2026 --sign-key " +
                              keyFile.string() + " --sign-cert " + certFile.string() + " --lzma-guided --fv-image --capsule --steps 5";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // The SATA disk is mounted first so that the stick becomes fs1. The volume list must then hold
  // one entry, which shows that it leaves the disk out.
  host::MountedVolume disk, usb;
  const std::filesystem::path sata = NewFolder();
  ASSERT_EQ(host::MountHostFolder(platform(), sata.string(), host::DevicePathKind::Sata, 0, &disk), EFI_SUCCESS);
  ASSERT_EQ(host::MountHostFolder(platform(), stick.string(), host::DevicePathKind::Usb, 1, &usb), EFI_SUCCESS);
  InstallConsole(true);
  StartRunningFlashDriver();
  EXPECT_STREQ(InstalledIdentity().VersionPart2, "09");  // the board's own firmware

  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);
  ASSERT_EQ(gUsbVolumeList.UsbVolumeCount, 1u);
  // The volume name already ends in a backslash, so the file name is appended directly.
  std::u16string path = std::u16string(gUsbVolumeList.UsbVolumeNames[0]) + u"Q770V410.CAP";
  EXPECT_EQ(path, u"fs1:\\Q770V410.CAP");
  EFI_FILE_PROTOCOL *file = OpenFileByPath(&gUsbVolumeList, (const CHAR16 *)path.c_str(), kFileModeRead);
  ASSERT_NE(file, nullptr);
  VOID *image = nullptr;
  UINTN size = 0;
  // Zero means failure here, unlike the EFI_STATUS calls around it. The buffer is released with
  // FreeAndClear once the flashing is done.
  ASSERT_NE(ReadWholeFile(file, &image, &size, 0), 0u);
  file->Close(file);

  ASSERT_EQ(CheckFirmwareImage(image, size), EFI_SUCCESS);
  FlashInterface *flash = nullptr;
  // Must come after the check, which starts the driver carried in the image. From then on
  // InstalledIdentity reports 10 instead of the board's 09, although nothing has been written yet.
  EFI_STATUS status = LocateFlashInterface(&flash);
  ASSERT_EQ(VerifyImageWithFlashInterface(image, status, flash), EFI_SUCCESS);
  const FlashImageIdentity identity = InstalledIdentity();
  EXPECT_STREQ(identity.ModelName, "KYX Q770-NOVA MARINE");
  EXPECT_STREQ(identity.VersionPart1, "04");
  EXPECT_STREQ(identity.VersionPart2, "10");
  EXPECT_STREQ(identity.ReleaseDate, "11/02/2026");

  const FlashProgressHooks hooks = {RecordBegin, RecordProgress};
  SetFlashProgressHooks(&hooks);
  CHAR16 error[kFlashErrorTextChars] = {};
  ASSERT_EQ(FlashFirmwareImage(image, error), EFI_SUCCESS);
  EXPECT_TRUE(gBegun);
  // Comparing the whole vector proves one call for each of the five steps, in order and ending at
  // 0.
  EXPECT_EQ(gSeen, (std::vector<UINT32>{4, 3, 2, 1, 0}));
  FreeAndClear(&image);

  // The next boot runs what was written.
  RebootWorld();
  // This is the same driver build that reported 09 before the update, so the 10 comes from what
  // was flashed and not from the binary.
  StartRunningFlashDriver();
  EXPECT_STREQ(InstalledIdentity().VersionPart2, "10");
  EXPECT_STREQ(InstalledIdentity().ReleaseDate, "11/02/2026");
}

TEST_F(UpdateFromUsbTest, TheToolRefusesAnIncompleteOrOverlongIdentity) {
  const std::string out = (TempDir() / "x.cap").string();
  const std::string base = Tool() + " update-image -o " + out;
  // Each command spoils a single thing, so a refusal can be traced to it. The offset 70000 is
  // above 65535, the largest value 16 bits hold.
  const std::string cases[] = {
      base + " --version 04 10 --date 11/02/2026",                                   // no model
      base + " --model M --date 11/02/2026",                                         // no version
      base + " --model " + std::string(40, 'M') + " --version 04 10 --date 11/02/2026",  // model too long
      base + " --model M --version 04 10 --date 11/02/2026 --capsule --offset 70000",  // offset beyond 16 bits
      base + " --model M --version 04 10 --date 11/02/2026 --bogus",
  };
  for (const std::string &command : cases) {
    // The tool's error text is expected here and kept out of the test output.
    EXPECT_NE(std::system((command + " 2>/dev/null").c_str()), 0) << command;
  }
  // All the cases share one output path and nothing deletes it in between, so this single look
  // covers them all.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace vexo::test
