// The demo-board session fixture: a fresh variable store, system disk and update key per test,
// boot options written before the first boot, and reads of what the sessions left behind.
#pragma once

#include <gtest/gtest.h>

#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>

#include <cstdlib>
#include <filesystem>

#include "board/devices/DemoDrives.h"
#include "BoardMedia.h"
#include "FactoryInstall.h"
#include "Simulator.h"
#include "board/data/UpdateKeyFiles.h"
#include "lib/DevicePathLib.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "loader/BootMedia.h"
#include "loader/OsLoaderImages.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "storage/Storage.h"

namespace vexo::sim {


inline constexpr const char *kNoFrontEnd = "No front-end driver on this board yet.";

struct BootEntry {
  UINT16 number;
  std::u16string description;
  std::u16string file;  // on the system disk
  UINT32 attributes = LOAD_OPTION_ACTIVE;
};

class BoardSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: the same test may run in another build tree at the same time.
    std::string pattern = (std::filesystem::temp_directory_path() /
                           ("vexo-board-" +
                            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-XXXXXX"))
                              .string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    options.boardPath = VEXO_BOARD_FD;
    options.nvramPath = (dir / "nvram.bin").string();
    options.screenshotDir.clear();
    options.usbDirs = {(dir / "usb").string()};
    std::filesystem::create_directories(dir / "usb");
    options.systemDiskDir = (dir / "disk0").string();
    // A signing key of the test's own, enrolled in db as a user enrolls one from a file.
    options.updateKeyPath = (dir / "db.crt").string();
    options.enrollDbPath = options.updateKeyPath;
    std::string error;
    ASSERT_TRUE(board::EnsureUpdateKeyPair(options.updateKeyPath, &error)) << error;
    key = *board::ReadUpdateKeyPair(options.updateKeyPath);
    // The system SSD alone: the demo board's locked data disk would ask for its password.
    options.secureDrives = std::vector<host::SecureDriveOptions>{board::DemoBoardDrives().front()};
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  SessionResult Run(const std::string &script) {
    SessionResult r = RunScriptedSession(options, script);
    if (r.consoleText.find(kNoFrontEnd) != std::string::npos) frontEndMissing = true;
    return r;
  }

  // Boot options written before the first boot, over the same variable store and system disk.
  void WriteBootOptions(const std::vector<BootEntry> &entries, const std::vector<UINT16> &order) {
    std::filesystem::create_directories(options.systemDiskDir);
    host::PlatformOptions po;
    po.variableStorePath = options.nvramPath;
    host::Platform platform(po);
    host::MountedVolume volume;
    ASSERT_EQ(host::MountHostFolder(platform, options.systemDiskDir, host::DevicePathKind::Sata, 0, &volume),
              EFI_SUCCESS);
    const fwbuild::Bytes base = host::HandleDevicePath(platform.BootServices(), volume.partition);
    for (const BootEntry &e : entries) {
      const fwbuild::Bytes node = fwbuild::DevicePathBuilder().FilePath(e.file).Build();
      const std::vector<UINT8> path =
          AppendDevicePathNode(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(base.data()),
                               reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(node.data()));
      ASSERT_EQ(host::WriteBootOption(platform.RuntimeServices(), e.number, e.attributes, e.description, path),
                EFI_SUCCESS);
    }
    ASSERT_EQ(host::WriteBootOrder(platform.RuntimeServices(), order), EFI_SUCCESS);
  }

  std::vector<UINT8> ReadVariable(const char16_t *name, const EFI_GUID &guid = EFI_GLOBAL_VARIABLE) {
    host::PlatformOptions po;
    po.variableStorePath = options.nvramPath;
    host::Platform platform(po);
    std::vector<UINT8> data(4096);
    UINTN size = data.size();
    if (EFI_ERROR(platform.RuntimeServices()->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid),
                                                           nullptr, &size, data.data()))) {
      return {};
    }
    data.resize(size);
    return data;
  }

  // A non-volatile variable written into the store before the next session.
  void WriteVariable(const char16_t *name, const EFI_GUID &guid, const std::vector<UINT8> &data) {
    host::PlatformOptions po;
    po.variableStorePath = options.nvramPath;
    host::Platform platform(po);
    ASSERT_EQ(platform.RuntimeServices()->SetVariable(
                  const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid),
                  EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                  data.size(), const_cast<UINT8 *>(data.data())),
              EFI_SUCCESS);
  }

  // CRC32 as the boot services compute it (a Key#### names its option's CRC).
  UINT32 Crc32(const std::vector<UINT8> &data) {
    host::Platform platform(host::PlatformOptions{});
    UINT32 crc = 0;
    EXPECT_EQ(platform.BootServices()->CalculateCrc32(const_cast<UINT8 *>(data.data()), data.size(), &crc),
              EFI_SUCCESS);
    return crc;
  }

  static bool Shows(const SessionResult &r, const std::string &text) {
    return r.consoleText.find(text) != std::string::npos;
  }

  std::filesystem::path dir;
  SimOptions options;
  fwbuild::SigningKey key;
  bool frontEndMissing = false;
};

// The board carries the front end: a session that stops before the boot flow is a failure.
#define ASSERT_FRONT_END() \
  ASSERT_FALSE(frontEndMissing) << "post-manager protocol not installed: the front end stopped before the boot flow"

}  // namespace vexo::sim
