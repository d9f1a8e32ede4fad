// The settings-profile page on the demo board, opened through the setup variable access
// protocol with a worker of the test's: only USB drives listed, a profile saved with F2 over an
// older file, each load result told, a drive that takes no file, and the settings text of
// Ctrl+F2 with its byte-order mark, stamp and value texts.
#include <gtest/gtest.h>

#include <regex>

#include "UtilitySession.h"
#include "board/driver/DemoProfileWorker.h"
#include "boot/events/SetupVariableAccess.h"
#include "engine/core/Memory.h"
#include "update/profile/UserProfileLayout.h"
#include "update/profile/UserProfilePage.h"

namespace vexo::test {
namespace {

// The test's stand-in for the driver that owns the profile format.
INT64 gLoadResult = 0;
// Holds the bytes handed to the worker on its last load, so a test can check that the file's
// content reached it.
std::string gLoaded;
// A load records the buffer and answers with gLoadResult; any other mode counts as a save and
// returns a new pool buffer through Buffer and Size.
INT64 EFIAPI TestWorker(UINT64 Mode, UINT64 *Size, VOID **Buffer) {
  if (Mode == kProfileLoad) {
    gLoaded.assign((const char *)*Buffer, (size_t)*Size);
    return gLoadResult;
  }
  // The array has four bytes with its terminator, but Size is 3, so the saved file holds just the
  // letters.
  static const char kBytes[] = "NEW";
  *Size = 3;
  *Buffer = AllocateZeroPool(3);
  std::memcpy(*Buffer, kBytes, 3);
  return 0;
}

class UserProfileTest : public UtilitySession {
 protected:
  // Both are globals that outlive the fixture, so they are reset here to keep one test's result
  // from reaching the next.
  void TearDown() override {
    gLoadResult = 0;
    gLoaded.clear();
    UtilitySession::TearDown();
  }
  // status_ is stored only when LaunchUserProfile returns, so EFI_NOT_STARTED means the launch did
  // not come back. The board's route leaves it untouched.
  Step Launch() {
    return Then([this] {
      if (boardWorker_) {
        board::LaunchDemoUserProfile(bs());  // as the board's Save & Exit item does
      } else {
        status_ = LocateSetupVariableAccess()->LaunchUserProfile((VOID *)TestWorker);
      }
    });
  }
  // Leaves the page once the previous step is done.
  std::vector<Step> Leave() {
    // Enter is held back until the question is on screen, so that it answers the question and not
    // whatever had the input before.
    return {Then([this] { Key(SCAN_ESC); }), When("Do you want to exit Vexo User Profile?", [this] { Key(0, u'\r'); })};
  }
  // Frames a test's own steps: an empty step lets one pass go by, the page is launched, the steps
  // run, and then the page is left. Without the leaving steps at the end the page would still be
  // open when the script runs out.
  std::vector<Step> With(std::vector<Step> steps) {
    std::vector<Step> all = {Then([] {}), Launch()};
    all.insert(all.end(), steps.begin(), steps.end());
    for (const Step &s : Leave()) all.push_back(s);
    return all;
  }
  // The shift state picks the kind of save: EFI_SHIFT_STATE_VALID alone is plain F2, and with the
  // left Control bit added it is Ctrl+F2. Each character is a step of its own, so the loop gets a
  // pass between keys; the name "A" makes four steps in all.
  std::vector<Step> SaveAs(UINT32 shift, const std::u16string &name) {
    std::vector<Step> steps = {Then([this, shift] { Key(SCAN_F2, 0, shift); }), When("Vexo User Profile", [] {})};
    for (char16_t c : name) steps.push_back(Then([this, c] { Key(0, c); }));
    steps.push_back(Then([this] { Key(0, u'\r'); }));
    return steps;
  }
  static std::string Folder() { return Utf16ToUtf8(gUpdate.Profile.Folder); }
  EFI_STATUS status_ = EFI_NOT_STARTED;
  bool boardWorker_ = false;
  // Holds the full path of a saved file, not the folder of the stick. A test sets it before Run,
  // and its steps read it through ReadPath.
  std::filesystem::path stickPath_;
  std::filesystem::path ReadPath() const { return stickPath_; }
};

// The SATA disk is mounted first and becomes fs0, so the two sticks are fs1 and fs2. Rows count
// from 0 over the listed drives alone, so row 1 is fs2.
TEST_F(UserProfileTest, OnlyUsbDrivesAreListedAndTheSecondOpensItsRoot) {
  Mount(host::DevicePathKind::Sata);
  Mount();
  Mount();
  UINT32 rows = 0;
  std::string first, second;
  // The page's nodes and folder are read inside a step, while the page is open, and kept in locals
  // for the checks after Run.
  Run(With({Then([&] {
    first = Folder();
    toolkit::LayoutNode *drives = update::ProfileNode(update::kProfileDriveListKey);
    rows = static_cast<widgets::CListBox *>(drives->Widget->AsSetupItem())->GetRowCount();
    ChooseRow(drives, 1);
    second = Folder();
  })}));
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(first, "fs1:\\");
  EXPECT_EQ(second, "fs2:\\");
  EXPECT_EQ(status_, EFI_SUCCESS);
}

// The older file is 100 bytes and the worker's is 3, so comparing the whole content also proves
// that no 'x' is left behind the new bytes.
TEST_F(UserProfileTest, F2ReplacesAnOlderProfileOfTheSameName) {
  const std::filesystem::path stick = Mount();
  WriteFile(stick / "A.CMO", std::vector<UINT8>(100, 'x'));
  bool told = false;
  std::vector<Step> steps = SaveAs(EFI_SHIFT_STATE_VALID, u"A");
  steps.push_back(When("BIOS settings saved: fs0:\\A.CMO", [&, this] {
    told = true;
    Key(0, u'\r');
  }));
  Run(With(steps));
  EXPECT_TRUE(told);
  const std::vector<UINT8> bytes = ReadFile(stick / "A.CMO");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "NEW");
}

struct LoadCase {
  const char *name;
  INT64 result;
  const char *lastLine;  // the message's last line
};

class ProfileLoads : public UserProfileTest, public ::testing::WithParamInterface<LoadCase> {};

// The result is set before Run because the worker reads it when the page calls it. The file's
// three bytes must reach the worker in every case, also when it then reports a failure.
TEST_P(ProfileLoads, TellTheWorkersResult) {
  const LoadCase &c = GetParam();
  gLoadResult = c.result;
  const std::filesystem::path stick = Mount();
  WriteFile(stick / "P.CMO", {'o', 'l', 'd'});
  bool told = false;
  Run(With({Then([] {
              ChooseRow(update::ProfileNode(update::kProfileFileListKey), RowOf(gUpdate.Profile.FileLines, "P.CMO"));
            }),
            When("Do you want to load the BIOS settings?", [this] { Key(0, u'\r'); }), When(c.lastLine, [&, this] {
              told = true;
              Key(0, u'\r');
            })}));
  EXPECT_TRUE(told);
  EXPECT_EQ(gLoaded, "old");
}

// 0 is success, -3 has a message of its own, and 5 stands for a result without one, which gets the
// general failure text.
INSTANTIATE_TEST_SUITE_P(
    Results, ProfileLoads,
    ::testing::Values(LoadCase{"Loaded", 0, "BIOS settings loaded successfully!"},
                      LoadCase{"OtherCpuFamily", -3, "(File is not for this CPU family)"},
                      LoadCase{"Unknown", 5, "Vexo User Profile failed to load the profile. (Unknow error)"}),
    [](const auto &info) { return std::string(info.param.name); });

// Mount has no read-only option, so the folder is mounted here directly. The page answers a file
// it cannot create with its NTFS message, and nothing may appear in the host folder.
TEST_F(UserProfileTest, ADriveThatTakesNoNewFileIsToldSo) {
  const std::filesystem::path dir = TempDir() / "readonly";
  std::filesystem::create_directories(dir);
  host::FolderVolumeOptions options;
  options.kind = host::DevicePathKind::Usb;
  options.volume.readOnly = true;
  host::MountedVolume volume;
  ASSERT_EQ(host::MountHostFolder(platform(), dir.string(), options, &volume), EFI_SUCCESS);
  bool told = false;
  std::vector<Step> steps = SaveAs(EFI_SHIFT_STATE_VALID, u"A");
  steps.push_back(When("USB flash drive with NTFS format is not supported.", [&, this] {
    told = true;
    Key(0, u'\r');
  }));
  Run(With(steps));
  EXPECT_TRUE(told);
  EXPECT_FALSE(std::filesystem::exists(dir / "A.CMO"));
}

TEST_F(UserProfileTest, CtrlF2WritesTheSettingsTextWithItsMarkAndStamp) {
  const std::filesystem::path stick = Mount();
  std::vector<Step> steps = {Then([] {
    // A value no option has: the text names the first option.
    SetWorking(board::setup::GlobalCState, 7);
  })};
  // The Control bit turns the same key sequence into the text export, which adds "_setting.txt" to
  // the typed name instead of ".CMO".
  for (const Step &s : SaveAs(EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED, u"B")) steps.push_back(s);
  steps.push_back(When("BIOS settings saved: fs0:\\B_setting.txt", [this] { Key(0, u'\r'); }));
  Run(With(steps));
  const std::vector<UINT8> bytes = ReadFile(stick / "B_setting.txt");
  // Four bytes are the mark and at least one character, which the reads below rely on.
  ASSERT_GE(bytes.size(), 4u);
  // FF FE is the byte-order mark of little-endian UTF-16; the text starts after these two bytes,
  // so its length is (size - 2) / 2 characters.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes.size() % 2, 0u);
  const std::u16string text((const char16_t *)(bytes.data() + 2), (bytes.size() - 2) / 2);
  const std::string utf8 = Utf16ToUtf8(text);
  // The stamp must open the text and fill its first line, in the form [2026/11/02 10:20:30].
  EXPECT_TRUE(std::regex_search(utf8, std::regex(R"(^\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\]\r\n)"))) << utf8.substr(0, 40);
  EXPECT_NE(utf8.find("\r\nGlobal C-state Control [Disabled]\r\n"), std::string::npos);
  EXPECT_EQ(utf8.substr(utf8.size() - 2), "\r\n");
  // A zero character here would mean that a string's terminator was written to the file along with
  // its text.
  EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
}

// The board's own worker: its file is the header and the "Setup" working copy; a file of another
// CPU family is refused, its own file loads back.
TEST_F(UserProfileTest, TheBoardsWorkerSavesAndLoadsItsOwnFormat) {
  // Must be set before Run, since Launch looks at it when its step is carried out.
  boardWorker_ = true;
  const std::filesystem::path stick = Mount();
  UINT8 before = 0, after = 0;
  bool refused = false, loaded = false;
  std::vector<Step> steps = SaveAs(EFI_SHIFT_STATE_VALID, u"D");
  // While the message is still open, the saved file is copied to E.CMO with one bit of CpuFamily
  // flipped, which makes the family differ whatever its value. RowOf later needs both names in the
  // list.
  steps.push_back(When("BIOS settings saved: fs0:\\D.CMO", [this] {
    std::vector<UINT8> file = ReadFile(ReadPath());
    std::vector<UINT8> other = file;
    other[offsetof(board::DemoProfileHeader, CpuFamily)] ^= 1;
    WriteFile(ReadPath().parent_path() / "E.CMO", other);
    Key(0, u'\r');
  }));
  // The row is looked up when the step runs, not when the script is built, because the files do
  // not exist until the save is done.
  auto choose = [](const char *name) {
    return Then([name] {
      ChooseRow(update::ProfileNode(update::kProfileFileListKey), RowOf(gUpdate.Profile.FileLines, name));
    });
  };
  steps.push_back(Then([] {}));
  steps.push_back(choose("E.CMO"));
  steps.push_back(When("Do you want to load the BIOS settings?", [this] { Key(0, u'\r'); }));
  // After the refusal the current FastBoot value is kept and the working copy is set to its
  // opposite. If it was 1 it is now 0, and only a real load of D.CMO brings the 1 back.
  steps.push_back(When("(File is not for this CPU family)", [&, this] {
    refused = true;
    before = Working(board::setup::FastBoot);
    SetWorking(board::setup::FastBoot, before ^ 1);
    Key(0, u'\r');
  }));
  // The empty step lets a pass go by after the message is closed, before the next row is chosen.
  steps.push_back(Then([] {}));
  steps.push_back(choose("D.CMO"));
  steps.push_back(When("Do you want to load the BIOS settings?", [this] { Key(0, u'\r'); }));
  steps.push_back(When("BIOS settings loaded successfully!", [&, this] {
    loaded = true;
    after = Working(board::setup::FastBoot);
    Key(0, u'\r');
  }));
  // The steps above only read this path when they run, so setting it here, just before Run, is
  // early enough.
  stickPath_ = stick / "D.CMO";
  Run(With(steps));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadFile(stick / "D.CMO").size(), sizeof(board::DemoProfileHeader) + 443);
}

}  // namespace
}  // namespace vexo::test
