// A platform with what the update code meets on a board: image services that verify images
// from outside the firmware volume against an update key, the Decompress and LZMA extraction
// protocols, the demo flash driver's entry, consoles, and the driver's globals pointed at it.
// Helpers mount host folders as volumes with device paths the test chooses.
#pragma once

#include <uefi/SimpleFileSystem.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "SecureBootWorld.h"
#include "board/data/BoardGuids.h"
#include "board/driver/DemoFlashDriver.h"
#include "console/HostConsole.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "fwbuild/image/ImageSigning.h"
#include "fwbuild/image/UpdateImageWriter.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "platform/host/fv/HostImageLoader.h"
#include "platform/host/fv/SectionExtraction.h"
#include "storage/FolderFileSystem.h"
#include "update/UpdateState.h"
#include "update/files/UsbVolumeList.h"
#include "update/image/UpdateImages.h"

namespace vexo::test {

using Bytes = std::vector<UINT8>;

class UpdateWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    StartWorld();
  }
  void TearDown() override {
    FreeUsbVolumeList();
    ResetDriverState();
    volumes_.clear();
    PlatformFixture::TearDown();
  }

  // The driver's globals and the host services of a (new) platform.
  void StartWorld() {
    ResetDriverState();
    TrustTestDbKey(platform());
    ASSERT_EQ(host::InstallHostImageServices(platform(), {}, &gImageHandle), EFI_SUCCESS);
    ASSERT_EQ(host::InstallSectionExtraction(platform()), EFI_SUCCESS);
    host::RegisterHostEntryPoint(board::kDemoFlashDriverEntryName, board::DemoFlashDriverEntry);
    gST = st();
    gBS = bs();
    gRT = rt();
  }

  void RebootWorld() {
    FreeUsbVolumeList();
    volumes_.clear();
    Reboot();
    StartWorld();
  }

  // Text input (and, when asked, console control) as the boot manager installs them.
  host::HostConsole &InstallConsole(bool withConsoleControl) {
    host::HostConsole &console = platform().Attach(std::make_unique<host::HostConsole>());
    EXPECT_EQ(console.InstallTextOutput(st()), EFI_SUCCESS);
    EXPECT_EQ(console.InstallTextInput(st()), EFI_SUCCESS);
    if (withConsoleControl) {
      EXPECT_EQ(console.InstallConsoleControl(st()), EFI_SUCCESS);
    }
    return console;
  }

  // A new empty host folder under the test's temporary folder.
  std::filesystem::path NewFolder() {
    std::filesystem::path dir = TempDir() / ("vol" + std::to_string(folders_++));
    std::filesystem::create_directories(dir);
    return dir;
  }

  // Installs a folder file system on a new handle with the given device path (none when
  // empty); a volume that refuses OpenVolume when asked.
  EFI_HANDLE InstallVolume(const std::filesystem::path &folder, const Bytes &path, bool failOpenVolume = false,
                           UINT64 volumeSize = 64ull << 20) {
    host::FolderVolumeSettings settings;
    settings.volumeSize = volumeSize;
    std::unique_ptr<host::FolderFileSystem> fs;
    EXPECT_EQ(host::FolderFileSystem::Create(folder.string(), settings, &fs), EFI_SUCCESS);
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *protocol = fs->Protocol();
    if (failOpenVolume) protocol->OpenVolume = RefuseOpenVolume;
    EFI_HANDLE handle = nullptr;
    EFI_GUID fsGuid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
    EXPECT_EQ(bs()->InstallProtocolInterface(&handle, &fsGuid, EFI_NATIVE_INTERFACE, protocol), EFI_SUCCESS);
    if (!path.empty()) {
      paths_.push_back(std::make_unique<Bytes>(path));
      EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
      EXPECT_EQ(bs()->InstallProtocolInterface(&handle, &pathGuid, EFI_NATIVE_INTERFACE, paths_.back()->data()),
                EFI_SUCCESS);
    }
    volumes_.push_back(std::move(fs));
    return handle;
  }

  static EFI_STATUS EFIAPI RefuseOpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *, EFI_FILE_PROTOCOL **) {
    return EFI_DEVICE_ERROR;
  }

  static void WriteHostFile(const std::filesystem::path &path, const Bytes &data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)data.data(), (std::streamsize)data.size());
  }
  static Bytes ReadHostFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // An update image of the demo flash driver, signed with the board's key unless told.
  fwbuild::UpdateImageSpec Plan(const std::string &model = "KYX Q770-NOVA MARINE", const std::string &v1 = "04",
                                const std::string &v2 = "10", const std::string &date = "11/02/2026") {
    fwbuild::UpdateImageSpec plan;
    plan.identity = {model, v1, v2, date};
    plan.signingKey = TestDbKey();
    return plan;
  }

  // The identity the installed flash interface reports.
  static FlashImageIdentity InstalledIdentity() {
    FlashInterface *flash = nullptr;
    FlashImageIdentity identity{};
    EXPECT_EQ(LocateFlashInterface(&flash), EFI_SUCCESS);
    EXPECT_EQ(ReadFlashImageIdentity(flash, &identity), EFI_SUCCESS);
    return identity;
  }


 private:
  std::vector<std::unique_ptr<host::FolderFileSystem>> volumes_;
  std::vector<std::unique_ptr<Bytes>> paths_;
  int folders_ = 0;
};

}  // namespace vexo::test
