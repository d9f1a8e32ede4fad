/*
 * Runs whole scripted sessions and checks what comes out of them: key records, screenshots,
 * failures, boot count, variables and time. Each test adds its driver to the options before the
 * session starts, and that driver runs again on each boot. Drivers leave their observations in
 * globals, which the test clears first and reads once the session has returned. The fixture keeps
 * the state files in a folder that lives as long as one test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Simulator.h"

namespace vexo::sim {
namespace {

// A temporary state folder per test, so sessions never share a variable store.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: the same test may run in another build tree at the same time.
    std::string pattern = (std::filesystem::temp_directory_path() /
                           ("vexo-sim-" +
                            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-XXXXXX"))
                              .string();
    // mkdtemp replaces the six X characters inside the pattern itself, so the folder name can be
    // read from it only after this call. A failure here stops the set-up before a path is built
    // from it.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The state paths lie under the temporary folder, so TearDown removes them together. The file
    // stays in place while one session reboots.
    options.nvramPath = (dir / "nvram.bin").string();
    options.screenshotDir = (dir / "shots").string();
    options.usbDirs = {(dir / "usb").string()};
    std::filesystem::create_directories(dir / "usb");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  SimOptions options;
};

// A stand-in front end: installs the post-manager protocol; its boot flow reads key records
// from the key-code protocol on the console-input handle until Esc.
EFI_SYSTEM_TABLE *gSt = nullptr;
// Global because the boot flow is a plain function pointer without a context argument. Records are
// appended in arrival order, so a test has to clear the list first.
std::vector<KeyRecord> gKeys;

// Looks up the key-code protocol on the console-input handle, then blocks on its event and takes
// one record per turn. It returns success on Esc, so a script that drives it must end with that
// key; an error from the lookup or the wait ends it early.
EFI_STATUS EFIAPI RecordKeysUntilEscape() {
  VOID *iface = nullptr;
  EFI_GUID guid = KEY_CODE_PROTOCOL_GUID;
  EFI_STATUS status = gSt->BootServices->HandleProtocol(gSt->ConsoleInHandle, &guid, &iface);
  if (EFI_ERROR(status)) return status;
  auto *code = static_cast<KeyCodeProtocol *>(iface);
  for (;;) {
    UINTN index = 0;
    status = gSt->BootServices->WaitForEvent(1, &code->WaitForKey, &index);
    if (EFI_ERROR(status)) return status;
    KeyRecord r{};
    // A wake-up without a readable record is not an error here; the loop goes back to waiting, and
    // nothing is recorded.
    if (EFI_ERROR(code->ReadKey(code, &r))) continue;
    gKeys.push_back(r);
    if (r.ScanCode == SCAN_ESC) return EFI_SUCCESS;
  }
}

// The interface the driver installs: a single function pointer, already set to the recording flow.
// It is a global so that it outlives the driver's entry point, as the protocol database keeps just
// the pointer.
struct PostManagerStub {
  EFI_STATUS(EFIAPI *RunBootFlow)();
} gPostManager{RecordKeysUntilEscape};

TEST_F(SessionTest, KeyScriptReachesTheDriverAsKeyRecords) {
  gKeys.clear();
  options.hostDrivers.push_back([](EFI_HANDLE, EFI_SYSTEM_TABLE *st) {
    // Saved before the protocol is installed, because the boot flow receives no system table and
    // reads this one.
    gSt = st;
    EFI_HANDLE handle = nullptr;
    EFI_GUID guid = POST_MANAGER_PROTOCOL_GUID;
    return st->BootServices->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, &gPostManager);
  });
  SessionResult r = RunScriptedSession(options,
                                       "+100ms key F2\n+100ms key Del\n+100ms type \"a\"\n"
                                       "+100ms key Shift+Tab\n+100ms key F8\n+100ms key Esc\n");
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  ASSERT_EQ(gKeys.size(), 6u);
  // The two arrays run in parallel, one entry per key in script order. Tab, for example, is entry
  // 3 with scan code 0 and character CHAR_TAB, and its Shift shows up only in the shift state.
  const UINT16 scans[] = {SCAN_F2, SCAN_DELETE, 0, 0, SCAN_F8, SCAN_ESC};
  const CHAR16 chars[] = {0, 0, u'a', CHAR_TAB, 0, 0};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(gKeys[i].ScanCode, scans[i]) << i;
    EXPECT_EQ(gKeys[i].UnicodeChar, chars[i]) << i;
    EXPECT_TRUE(gKeys[i].KeyShiftState & EFI_SHIFT_STATE_VALID);
  }
  EXPECT_EQ(gKeys[3].KeyShiftState, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED);
  EXPECT_NE(r.consoleText.find("No option to boot to."), std::string::npos);
}

// No driver is added, so the screen shows the message that the first expectation looks for. The
// second text is absent on purpose, to prove that a failed expectation reaches the exit code.
TEST_F(SessionTest, HeadlessRunWritesScreenshotsAndChecksText) {
  SessionResult r = RunScriptedSession(options,
                                       "+300ms screenshot boot\n"
                                       "expect-text \"No front-end driver\"\n"
                                       "expect-text \"Boot Menu\"\n");
  EXPECT_EQ(r.exitCode, 1);  // the second expectation fails
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_NE(r.failures[0].find("Boot Menu"), std::string::npos);
  ASSERT_EQ(r.screenshots.size(), 1u);
  const Screenshot &shot = r.screenshots[0];
  EXPECT_EQ(shot.width, 1024u);
  EXPECT_EQ(shot.height, 768u);
  EXPECT_EQ(shot.pixels.size(), 1024u * 768u);

  // The PNG's header carries the same size (IHDR width and height, big-endian, at byte 16).
  std::ifstream png(shot.path, std::ios::binary);
  ASSERT_TRUE(png) << shot.path;
  unsigned char head[24] = {};
  png.read(reinterpret_cast<char *>(head), sizeof(head));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(head) + 1, 3), "PNG");
  // Bytes 16 to 19 are put together with the highest first: 00 00 04 00 gives 4 << 8, which is
  // 1024. The height follows at byte 20, where 00 00 03 00 gives 768.
  EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 1024);
  EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 768);
}

std::vector<UINT32> gSeen;
const EFI_GUID kTestVendor = {0x2b9e4f31, 0x61c2, 0x4d0e, {0x8a, 0x17, 0x5c, 0x33, 0x90, 0xde, 0x21, 0x4b}};

// The driver counts boots in a variable: it sees 0 and stores 1, sees 1 and stores 2, then sees 2
// and lets the boot go on. Two resets therefore make three boots.
TEST_F(SessionTest, ResetRebootsWithVariablesKept) {
  gSeen.clear();
  options.hostDrivers.push_back([](EFI_HANDLE, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
    EFI_GUID vendor = kTestVendor;
    UINT32 boots = 0;
    UINTN size = sizeof(boots);
    EFI_STATUS status = st->RuntimeServices->GetVariable(const_cast<CHAR16 *>(u"TestBoots"), &vendor, nullptr,
                                                         &size, &boots);
    // On the first boot the variable does not exist yet, and the failed read counts as 0.
    gSeen.push_back(EFI_ERROR(status) ? 0 : boots);
    if (boots >= 2) return EFI_SUCCESS;
    ++boots;
    // The non-volatile attribute is what carries the count over the reset; without it each boot
    // would read 0 and reset again.
    status = st->RuntimeServices->SetVariable(const_cast<CHAR16 *>(u"TestBoots"), &vendor,
                                              EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                              sizeof(boots), &boots);
    if (EFI_ERROR(status)) return status;
    st->RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    return EFI_DEVICE_ERROR;  // not reached
  });
  SessionResult r = RunScriptedSession(options, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.boots, 3);
  EXPECT_EQ(gSeen, (std::vector<UINT32>{0, 1, 2}));
}

// Virtual time starts at one fixed date, and the RTC runs on across the session's reboots.
std::vector<EFI_TIME> gTimes;

TEST_F(SessionTest, TheRtcRunsOnAcrossRebootsFromAFixedDate) {
  gTimes.clear();
  options.hostDrivers.push_back([](EFI_HANDLE, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
    EFI_TIME now{};
    EFI_STATUS status = st->RuntimeServices->GetTime(&now, nullptr);
    if (EFI_ERROR(status)) return status;
    gTimes.push_back(now);
    if (gTimes.size() >= 2) return EFI_SUCCESS;
    // Stall takes microseconds, so this is 90 seconds. A start at 00:00 thus leads to a second
    // reading at 01:30 or a little later, which is why the seconds are checked with a lower bound.
    st->BootServices->Stall(90'000'000);
    st->RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    return EFI_DEVICE_ERROR;  // not reached
  });
  SessionResult r = RunScriptedSession(options, "");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(gTimes.size(), 2u);
  EXPECT_EQ(gTimes[0].Year, 2026);
  EXPECT_EQ(gTimes[0].Month, 1);
  EXPECT_EQ(gTimes[0].Day, 1);
  EXPECT_EQ(gTimes[0].Minute, 0);
  EXPECT_EQ(gTimes[1].Day, 1);
  EXPECT_EQ(gTimes[1].Minute, 1);  // 90 s later
  EXPECT_GE(gTimes[1].Second, 30);
}

}  // namespace
}  // namespace vexo::sim
