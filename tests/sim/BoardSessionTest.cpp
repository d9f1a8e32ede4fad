// Whole sessions of the demo board in one process: the board image, the front end, the drives
// and the system disk, in virtual time.
#include <gtest/gtest.h>

#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>

#include <filesystem>

#include "BoardMedia.h"
#include "FactoryInstall.h"
#include "Simulator.h"
#include "board/data/UpdateKeyFiles.h"
#include "engine/util/DevicePathLib.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "loader/BootMedia.h"
#include "loader/OsLoaderImages.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "storage/Storage.h"

namespace vexo::sim {
namespace {

constexpr const char *kNoFrontEnd = "No front-end driver on this board yet.";

struct BootEntry {
  UINT16 number;
  std::u16string description;
  std::u16string file;  // on the system disk
};

class BoardSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("vexo-board-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    options.boardPath = VEXO_BOARD_FD;
    options.nvramPath = (dir / "nvram.bin").string();
    options.screenshotDir.clear();
    options.usbDirs = {(dir / "usb").string()};
    options.systemDiskDir = (dir / "disk0").string();
    options.updateKeyPath = (dir / "update.pub").string();
    std::string error;
    ASSERT_TRUE(board::EnsureUpdateKeyPair(options.updateKeyPath, &error)) << error;
    key = *board::ReadUpdateKeyPair(options.updateKeyPath);
    // The system SSD alone: the demo board's locked data disk would ask for its password.
    options.secureDrives = std::vector<host::SecureDriveOptions>{host::DemoBoardDrives().front()};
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
      ASSERT_EQ(host::WriteBootOption(platform.RuntimeServices(), e.number, LOAD_OPTION_ACTIVE, e.description, path),
                EFI_SUCCESS);
    }
    ASSERT_EQ(host::WriteBootOrder(platform.RuntimeServices(), order), EFI_SUCCESS);
  }

  std::vector<UINT8> ReadVariable(const char16_t *name) {
    host::PlatformOptions po;
    po.variableStorePath = options.nvramPath;
    host::Platform platform(po);
    std::vector<UINT8> data(4096);
    UINTN size = data.size();
    if (EFI_ERROR(platform.RuntimeServices()->GetVariable(const_cast<CHAR16 *>(name),
                                                           const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), nullptr,
                                                           &size, data.data()))) {
      return {};
    }
    data.resize(size);
    return data;
  }

  static bool Shows(const SessionResult &r, const std::string &text) {
    return r.consoleText.find(text) != std::string::npos;
  }

  std::filesystem::path dir;
  SimOptions options;
  fwbuild::SigningKey key;
  bool frontEndMissing = false;
};

#define SKIP_WITHOUT_FRONT_END()                                                             \
  if (frontEndMissing) GTEST_SKIP() << "post-manager protocol not installed: the front end " \
                                       "stops before the boot flow";

TEST_F(BoardSession, WithoutAKeyTheSystemDiskBootsAfterTheTimeout) {
  SessionResult r = Run("+60s quit\n");
  SKIP_WITHOUT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_EQ(r.boots, 1);
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;

  // The factory install: the loaders signed on the disk, the disk's option first, the shell
  // option present but never active.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(options.systemDiskDir) / kSystemLoaderPath));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(options.systemDiskDir) / kRemovableLoaderPath));
  const std::vector<UINT8> order = ReadVariable(u"BootOrder");
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0] | (order[1] << 8), kSystemDiskOption);
  const std::vector<UINT8> shell = ReadVariable(u"Boot0001");
  ASSERT_GE(shell.size(), 4u);
  EXPECT_EQ(shell[0] & LOAD_OPTION_ACTIVE, 0u);
}

TEST_F(BoardSession, TheLockedDataDiskAsksItsPasswordBeforeTheBoot) {
  options.secureDrives.reset();  // the demo board's drives, the data disk locked with "DATA"
  SessionResult r = Run("+1s type \"DATA\"\n+100ms key Enter\n+60s quit\n");
  SKIP_WITHOUT_FRONT_END();
  EXPECT_TRUE(Shows(r, "Enter User password:")) << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
  EXPECT_FALSE(Shows(r, "HDD is Locked"));
}

TEST_F(BoardSession, F2AtPostReachesSetup) {
  SessionResult r = Run("+300ms key F2\n+3s expect-text \"The graphical setup cannot start\"\n+100ms quit\n");
  SKIP_WITHOUT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_FALSE(Shows(r, "Booting VEXO OS"));
}

TEST_F(BoardSession, AnUnsignedLoaderIsRefusedAndTheNextOptionBoots) {
  ASSERT_EQ(host::WriteLoaderImage(options.systemDiskDir, kSystemLoaderPath, host::kOsLoaderEntry, nullptr),
            EFI_SUCCESS);
  WriteBootOptions({{0, u"VEXO OS", kSystemLoaderFilePath}, {2, u"VEXO Backup", u"\\EFI\\BOOT\\BOOTX64.EFI"}},
                   {0, 2});
  SessionResult r = Run("+60s quit\n");
  SKIP_WITHOUT_FRONT_END();
  EXPECT_FALSE(Shows(r, "Booting VEXO OS")) << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting VEXO Backup")) << r.consoleText;
}

// An OS installer: on its start it asks for option 2 on the next boot and restarts the board.
EFI_STATUS EFIAPI InstallerEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *st) {
  UINT16 next = 2;
  EFI_STATUS status = st->RuntimeServices->SetVariable(
      const_cast<CHAR16 *>(u"BootNext"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, sizeof(next), &next);
  if (EFI_ERROR(status)) return status;
  st->RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  return EFI_DEVICE_ERROR;  // not reached
}

TEST_F(BoardSession, ARebootKeepsTheVariableTheFirstBootChanged) {
  host::RegisterHostEntryPoint("test-os-installer", InstallerEntry);
  ASSERT_EQ(host::WriteLoaderImage(options.systemDiskDir, kSystemLoaderPath, "test-os-installer", &key), EFI_SUCCESS);
  WriteBootOptions({{0, u"VEXO OS", kSystemLoaderFilePath}, {2, u"VEXO Recovery", u"\\EFI\\BOOT\\BOOTX64.EFI"}}, {0});
  // The front end runs twice in this process: its second start must not see the first one's platform.
  SessionResult r = Run("+120s quit\n");
  SKIP_WITHOUT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_EQ(r.boots, 2);
  EXPECT_TRUE(Shows(r, "Booting VEXO Recovery")) << r.consoleText;
  EXPECT_TRUE(ReadVariable(u"BootNext").empty());  // taken once, then deleted
}

}  // namespace
}  // namespace vexo::sim
