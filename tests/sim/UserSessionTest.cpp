// vexo-sim as a user meets it: bad inputs refused before the store is touched, the boot
// screen after the drive-password box, the stand-in's screen and the line naming the boot,
// a USB stick with a loader in the boot menu, a legacy device booted through the CSM.
#include <fstream>
#include <iterator>

#include "BoardSessionFixture.h"
#include "StateLock.h"

namespace vexo::sim {
namespace {

std::string FailureText(const SessionResult &r) { return r.failures.empty() ? "" : r.failures[0]; }

std::vector<char> FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UserSession : public BoardSession {};

TEST_F(UserSession, EachBadInputExitsWithANamedStatusAndLeavesTheStore) {
  ASSERT_EQ(Run("+60s quit\n").exitCode, 0);
  const std::vector<char> store = FileBytes(options.nvramPath);
  ASSERT_FALSE(store.empty());
  const std::string truncated = (dir / "truncated.fd").string();
  {
    const std::vector<char> board = FileBytes(VEXO_BOARD_FD);
    std::ofstream(truncated, std::ios::binary).write(board.data(), 4096);
  }
  std::filesystem::create_directories(dir / "folder");
  const struct {
    const char *what;
    void (*spoil)(SimOptions &, const std::filesystem::path &, const std::string &);
    const char *status;
  } cases[] = {
      {"missing board", [](SimOptions &o, auto &d, auto &) { o.boardPath = (d / "none.fd").string(); }, "EFI_NOT_FOUND"},
      {"truncated board", [](SimOptions &o, auto &, auto &t) { o.boardPath = t; }, "EFI_VOLUME_CORRUPTED"},
      {"missing disk", [](SimOptions &o, auto &d, auto &) { o.disks = {(d / "none.img").string()}; }, "EFI_NOT_FOUND"},
      {"missing USB folder", [](SimOptions &o, auto &d, auto &) { o.usbDirs = {(d / "none").string()}; },
       "EFI_NOT_FOUND"},
      {"missing update key", [](SimOptions &o, auto &d, auto &) { o.updateKeyPath = (d / "none.pub").string(); },
       "EFI_NOT_FOUND"},
      {"folder as store", [](SimOptions &o, auto &d, auto &) { o.nvramPath = (d / "folder").string(); },
       "EFI_ACCESS_DENIED"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SimOptions saved = options;
    c.spoil(options, dir, truncated);
    SessionResult r = Run("+60s quit\n");
    options = saved;
    EXPECT_EQ(r.exitCode, kExitBadInput);
    EXPECT_NE(FailureText(r).find(c.status), std::string::npos) << FailureText(r);
    EXPECT_EQ(r.boots, 0);
    EXPECT_TRUE(r.booted.empty());
    EXPECT_EQ(FileBytes(options.nvramPath), store);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

// The board's README: "Timeout" is a u16 of seconds, 5 by default; the first boot stores it.
TEST_F(UserSession, TheStoredTimeoutIsTheOneTheReadmeGives) {
  ASSERT_EQ(Run("+60s quit\n").exitCode, 0);
  EXPECT_EQ(ReadVariable(u"Timeout"), (std::vector<UINT8>{5, 0}));
}

TEST_F(UserSession, ASecondSessionOnTheSameStateIsRefused) {
  StateLock held;
  std::string why;
  ASSERT_TRUE(held.Acquire(options.nvramPath, &why)) << why;
  SessionResult r = Run("+60s quit\n");
  EXPECT_EQ(r.exitCode, kExitBadInput);
  EXPECT_NE(FailureText(r).find("another vexo-sim"), std::string::npos) << FailureText(r);
  EXPECT_FALSE(std::filesystem::exists(options.nvramPath));
}

TEST_F(UserSession, TheStoreRecoveredFromItsPreviousGenerationIsSaid) {
  ASSERT_EQ(Run("+60s quit\n").exitCode, 0);
  ASSERT_EQ(Run("+60s quit\n").exitCode, 0);  // a second generation
  std::ofstream(options.nvramPath, std::ios::binary | std::ios::trunc) << "damaged";
  SessionResult r = Run("+60s quit\n");
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_NE(r.warnings[0].find("recovered from its previous generation"), std::string::npos) << r.warnings[0];
  EXPECT_NE(r.warnings[0].find(options.nvramPath + ".corrupt"), std::string::npos) << r.warnings[0];
}

// The README's first session: the data disk's password typed, Enter right behind it, the logo
// and the prompt back, then the system disk boots on the stand-in's screen.
TEST_F(UserSession, AfterTheDrivePasswordTheBootScreenComesBackAndTheBootIsNamed) {
  options.secureDrives.reset();  // the demo board's drives, the data disk locked with "DATA"
  // The session runs on after the script until the board has booted.
  SessionResult r = Run("wait\ntype \"DATA\"\nkey Enter\n+2s screenshot logo\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  ASSERT_EQ(r.screenshots.size(), 1u);
  // The logo's navy ground fills the middle of the screen.
  const Screenshot &logo = r.screenshots[0];
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL centre = logo.pixels[(logo.height / 3) * logo.width + logo.width / 4];
  EXPECT_GT(centre.Blue, 0x20);
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
  EXPECT_NE(r.booted.find("booted Boot0000 \"VEXO OS\" from PciRoot"), std::string::npos) << r.booted;
  // The stand-in's screen stays until the session ends.
  bool shown = false;
  for (const std::string &line : r.finalScreen) shown |= line.find("Booting VEXO OS") != std::string::npos;
  EXPECT_TRUE(shown);
}

// --capsule: the first boot is a flash update; setup opens the update utility, which writes the
// capsule without asking and resets; the boot after it is a normal one.
TEST_F(UserSession, ACapsuleBootFlashesTheCapsuleAndResets) {
  options.secureDrives.reset();
  options.capsulePath = VEXO_BOARD_SAMPLE_UPDATE;
  SessionResult r = Run("wait\ntype \"DATA\"\nkey Enter\n+500ms key Del\n"
                        "+3s expect-text \"Update successfully! System will be reset!\"\n"
                        "+10s expect-text \"Enter User password:\"\ntype \"DATA\"\nkey Enter\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_EQ(r.boots, 2);
}

// The bounds of where a colour is drawn.
struct Bounds {
  UINT32 left = ~0u, top = ~0u, right = 0, bottom = 0;
};

// The graphical boot menu: a band across the screen with the list in its middle.
TEST_F(UserSession, TheBootMenuIsCentred) {
  SessionResult r = Run("+300ms key F8\n+3s expect-text \"Enter Setup\"\nscreenshot box\n+100ms key Esc\n+30s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  ASSERT_EQ(r.screenshots.size(), 1u);
  const Screenshot &shot = r.screenshots[0];
  // The band's grey, and the list's black ground inside the band's rows.
  Bounds band, list;
  auto widen = [](Bounds &b, UINT32 x, UINT32 y) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  };
  for (UINT32 y = 0; y < shot.height; ++y) {
    for (UINT32 x = 0; x < shot.width; ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = shot.pixels[(size_t)y * shot.width + x];
      if (p.Red == 0x2B && p.Green == 0x2C && p.Blue == 0x2D) widen(band, x, y);
    }
  }
  ASSERT_LT(band.top, band.bottom) << "no band on the screen";
  for (UINT32 y = band.top; y <= band.bottom; ++y) {
    for (UINT32 x = 0; x < shot.width; ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = shot.pixels[(size_t)y * shot.width + x];
      if (p.Red == 0 && p.Green == 0 && p.Blue == 0) widen(list, x, y);
    }
  }
  EXPECT_EQ(band.left, 0u);
  EXPECT_EQ(band.right, shot.width - 1);
  ASSERT_LT(list.left, list.right) << "no list in the band";
  EXPECT_LT(list.right - list.left, shot.width * 3 / 4);
  EXPECT_NEAR((list.left + list.right) / 2.0, shot.width / 2.0, 8.0) << list.left << ".." << list.right;
}

TEST_F(UserSession, AUsbStickWithALoaderIsInTheBootMenuAndBoots) {
  const std::string stick = options.usbDirs[0];
  ASSERT_EQ(host::WriteLoaderImage(stick, kRemovableLoaderPath, host::kOsLoaderEntry, &key), EFI_SUCCESS);
  SessionResult r = Run("+300ms key F8\n+3s expect-text \"UEFI: USB 1 (usb)\"\n+100ms key Down\n+100ms key Enter\n"
                        "+30s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r) << "\n" << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting UEFI: USB 1 (usb)")) << r.consoleText;
  EXPECT_NE(r.booted.find("USB("), std::string::npos) << r.booted;

  // The stick pulled: its option goes again; one without a loader never gets one.
  std::filesystem::remove_all(std::filesystem::path(stick) / "EFI");
  r = Run("+300ms key F8\n+3s expect-text \"Enter Setup\"\n+100ms key Esc\n+30s quit\n");
  EXPECT_FALSE(Shows(r, "UEFI: USB 1")) << r.consoleText;
  const std::vector<UINT8> order = ReadVariable(u"BootOrder");
  for (size_t i = 0; i + 1 < order.size(); i += 2) EXPECT_NE(order[i] | (order[i + 1] << 8), 2) << i;
  EXPECT_TRUE(ReadVariable(u"Boot0002").empty());
}

TEST_F(UserSession, ALegacyBootSaysWhichLegacyDeviceBooted) {
  options.csm = true;
  ASSERT_EQ(Run("+60s quit\n").exitCode, 0);  // the CSM's options written on the first boot
  // The hard-disk group first.
  WriteVariable(u"BootOrder", EFI_GLOBAL_VARIABLE, {0x03, 0x00, 0x00, 0x00});
  SessionResult r = Run("+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_TRUE(Shows(r, "Booting legacy device Vexo SSD 870 500GB")) << r.consoleText;
  EXPECT_FALSE(Shows(r, "Booting VEXO OS")) << r.consoleText;
  EXPECT_NE(r.booted.find("Boot0003"), std::string::npos) << r.booted;
  EXPECT_NE(r.booted.find("legacy device Vexo SSD 870 500GB"), std::string::npos) << r.booted;
}

}  // namespace
}  // namespace vexo::sim
