// Whole sessions of the demo board in one process: the board image, the front end, the drives
// and the system disk, in virtual time.
#include "BoardSessionFixture.h"
#include "board/data/BoardGuids.h"

namespace vexo::sim {
namespace {

TEST_F(BoardSession, WithoutAKeyTheSystemDiskBootsAfterTheTimeout) {
  SessionResult r = Run("+60s quit\n");
  ASSERT_FRONT_END();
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
  ASSERT_FRONT_END();
  EXPECT_TRUE(Shows(r, "Enter User password:")) << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
  EXPECT_FALSE(Shows(r, "HDD is Locked"));
}

// F2 opens the graphical setup at 1024 x 768 on its first form: its rows drawn over the screen
// ground, not a black screen.
TEST_F(BoardSession, F2AtPostReachesSetup) {
  SessionResult r =
      Run("+300ms key F2\n+3s expect-text \"System Language\"\nscreenshot setup\n+100ms quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_FALSE(Shows(r, "Booting VEXO OS"));
  ASSERT_EQ(r.screenshots.size(), 1u);
  const Screenshot &shot = r.screenshots[0];
  EXPECT_EQ(shot.width, 1024u);
  EXPECT_EQ(shot.height, 768u);
  size_t black = 0;
  for (const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p : shot.pixels) black += p.Red == 0 && p.Green == 0 && p.Blue == 0;
  EXPECT_LT(black, shot.pixels.size() / 10);
}

TEST_F(BoardSession, AnUnsignedLoaderIsRefusedAndTheNextOptionBoots) {
  ASSERT_EQ(host::WriteLoaderImage(options.systemDiskDir, kSystemLoaderPath, host::kOsLoaderEntry, nullptr),
            EFI_SUCCESS);
  WriteBootOptions({{0, u"VEXO OS", kSystemLoaderFilePath}, {2, u"VEXO Backup", u"\\EFI\\BOOT\\BOOTX64.EFI"}},
                   {0, 2});
  // The refusal is shown until the user answers it; then the boot goes on.
  SessionResult r = Run("+30s expect-text \"Secure Boot Violation\"\n+100ms key Enter\n+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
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
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_EQ(r.boots, 2);
  EXPECT_TRUE(Shows(r, "Booting VEXO Recovery")) << r.consoleText;
  EXPECT_TRUE(ReadVariable(u"BootNext").empty());  // taken once, then deleted
}

// The board's reset request armed (--reset-request warm): the first boot resets at console-ready,
// the second boots the system disk, and a variable the first boot wrote is still there.
std::vector<UINT32> gBootsSeen;
const EFI_GUID kBootCounterVendor = {0x5d0c7e12, 0x9a4b, 0x4f6e, {0x8c, 0x21, 0x37, 0xa9, 0x50, 0x6b, 0xe2, 0x14}};

TEST_F(BoardSession, AnArmedResetRequestRebootsAtConsoleReadyWithTheVariablesKept) {
  gBootsSeen.clear();
  options.resetRequest = EfiResetWarm;
  options.hostDrivers.push_back([](EFI_HANDLE, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
    EFI_GUID vendor = kBootCounterVendor;
    UINT32 boots = 0;
    UINTN size = sizeof(boots);
    if (EFI_ERROR(st->RuntimeServices->GetVariable(const_cast<CHAR16 *>(u"TestBoots"), &vendor, nullptr, &size,
                                                   &boots)))
      boots = 0;
    gBootsSeen.push_back(boots++);
    return st->RuntimeServices->SetVariable(const_cast<CHAR16 *>(u"TestBoots"), &vendor,
                                            EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                            sizeof(boots), &boots);
  });
  SessionResult r = Run("+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_EQ(r.boots, 2);
  EXPECT_EQ(gBootsSeen, (std::vector<UINT32>{0, 1}));
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "reset: rebooting"), r.log.end());
}

// The boot screen at 1920 x 1080: the setup-entry prompt shows while the board keeps it
// ("SIBoardItemControl" byte 7 = 1, as the demo board writes it); with byte 7 = 0 a blank line
// covers it. The prompt is centred about 60 rows above the bottom (the OEM badge in the corner
// is left out).
size_t LitPromptPixels(const Screenshot &shot) {
  size_t lit = 0;
  for (UINT32 y = shot.height - 100; y < shot.height - 40; ++y) {
    for (UINT32 x = shot.width / 4; x < shot.width * 3 / 4; ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = shot.pixels[(size_t)y * shot.width + x];
      lit += p.Red > 0x40 || p.Green > 0x40 || p.Blue > 0x40;
    }
  }
  return lit;
}

TEST_F(BoardSession, ByteSevenOfTheBoardItemControlCoversTheSetupPrompt) {
  options.displayMode = host::DisplayMode{1920, 1080};
  options.screenshotDir = (dir / "shots").string();
  size_t lit[2] = {};
  for (UINT8 keep : {1, 0}) {
    options.afterBoardDrivers.clear();
    if (keep == 0) {
      options.afterBoardDrivers.push_back([](EFI_HANDLE, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
        UINT8 bytes[29] = {};
        bytes[1] = 1;
        EFI_GUID guid = board::kBoardItemControlGuid;
        return st->RuntimeServices->SetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), &guid,
                                                EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                                                sizeof(bytes), bytes);
      });
    }
    SessionResult r = Run(std::string("+2s screenshot prompt") + (keep ? "-kept" : "-covered") + "\n+60s quit\n");
    ASSERT_FRONT_END();
    EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
    ASSERT_EQ(r.screenshots.size(), 1u);
    const Screenshot &shot = r.screenshots[0];
    EXPECT_EQ(shot.width, 1920u);
    EXPECT_EQ(shot.height, 1080u);
    lit[keep] = LitPromptPixels(shot);
  }
  EXPECT_GT(lit[1], 200u) << "the prompt is drawn";
  EXPECT_EQ(lit[0], 0u) << "the prompt is covered";
}

}  // namespace
}  // namespace vexo::sim
