// The update utility on the demo board: its rows by the board's switches, the method page's
// arm-then-act buttons, the drive and folder lists, each way a chosen file can fail, the write
// with its progress bar and the reset after it, the capsule of a flash-update boot, and leaving.
#include <gtest/gtest.h>

#include "UtilitySession.h"
#include "SecureBootWorld.h"
#include "board/data/FormIds.h"
#include "board/forms/FormStrings.h"
#include "engine/forms/EngineTables.h"
#include "fwbuild/fv/CapsuleWriter.h"
#include "pages/forms/FormPages.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "platform/host/HobList.h"
#include "update/FlashUtility.h"
#include "update/image/FlashInterface.h"
#include "update/utility/FlashPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::test {
namespace {

using update::FlashNode;

// Drives the update utility through scripted sessions on the host platform. A test prepares
// switches, volumes and update files, then hands Run a list of steps that open the utility, choose
// rows, press keys or wait for a message. Steps copy what they see into local variables, which are
// checked once Run has returned with its outcome, including a reset if one happened. Some tests
// also pass a callback that watches the session between steps. The boot mode fixtures change the
// platform options before the session starts.
toolkit::LayoutNode *MethodRoot() { return gUpdate.Utility.MethodPage.Root(); }
toolkit::LayoutNode *ShownRoot() { return toolkit::gToolkit.Pages.ShownRoot; }
const ListingLines &FileLines() { return gUpdate.Utility.FileLines; }

class FlashUtilityTest : public UtilitySession {
 protected:
  // Starting the utility is itself a step, so it happens inside the running session and not while
  // the script is being put together.
  Step Open() {
    return Then([] { EXPECT_EQ(update::StartFlashUtility(0, 0, 0), EFI_SUCCESS); });
  }
  // The name is captured by value because the step runs after this call has returned. The row is
  // looked up at that time, since the list depends on the folder then open. A missing name gives a
  // negative row, and the assertion leaves the step before ChooseRow is reached.
  Step Choose(const std::string &name) {
    return Then([name] {
      const INT32 row = RowOf(FileLines(), name);
      ASSERT_GE(row, 0) << name;
      ChooseRow(FlashNode(update::kFileListKey), row);
    });
  }
  std::string Folder() const { return Utf16ToUtf8(gUpdate.Utility.Folder); }
};

// The first numbers are the board switches to set and the booleans are what the page must then
// show.
struct SwitchCase {
  const char *name;
  // The two switches work in opposite directions: 1 hides the second image row, but 1 brings up
  // the internet rows.
  UINT8 secondImage, internet;
  bool secondImageRow, internetRows, methodPage;
};

class FlashPageRows : public FlashUtilityTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(FlashPageRows, FollowTheBoardsSwitches) {
  const SwitchCase &c = GetParam();
  // Both the switches and the volume must be in place before the page is built. Without a volume
  // the lists checked below would not exist.
  SetBoardItemControl(c.secondImage, c.internet);
  Mount();
  bool second = false, internet = false, separator = false, method = false, lists = false;
  Run({Then([] {}), Open(), Then([&] {
         second = FlashNode(update::kSecondImageKey) != nullptr;
         internet = FlashNode(update::kInternetButtonKey) != nullptr;
         separator = FlashNode(update::kInternetSeparatorKey) != nullptr;
         // The method page must be the one on screen, not merely built.
         method = MethodRoot() != nullptr && ShownRoot() == MethodRoot();
         lists = ViewOf(FlashNode(update::kDriveListKey)) != nullptr && ViewOf(FlashNode(update::kFileListKey)) != nullptr;
       })});
  EXPECT_EQ(second, c.secondImageRow);
  EXPECT_EQ(internet, c.internetRows);
  EXPECT_EQ(separator, c.internetRows);
  EXPECT_EQ(method, c.methodPage);
  EXPECT_TRUE(lists);
  // In the internet case the method page is shown while the current page is already the flash
  // page, so the two must not be treated as the same thing.
  EXPECT_EQ(toolkit::gToolkit.Pages.CurrentPage, update::FlashPageRoot());
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Switches, FlashPageRows,
                         ::testing::Values(SwitchCase{"Plain", 0, 0, true, false, false},
                                           SwitchCase{"SecondImageHidden", 1, 0, false, false, false},
                                           SwitchCase{"Internet", 0, 1, true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FlashUtilityTest, AMethodButtonArmsAndASecondPressActs) {
  SetBoardItemControl(0, 1);
  Mount();
  bool armedOnly = false, internetArmed = false, flashShown = false, asked = false, acted = false;
  // Enter counts as a first press: it arms the storage method and leaves the method page up.
  Run({Then([] {}), Open(), Then([this] { Key(0, u'\r'); }), Then([&] {
         armedOnly = ShownRoot() == MethodRoot() && gUpdate.Utility.Method == UpdateMethod::Storage;
         // Armed by the other button, the choice moves there; its second press asks for the
         // network stack, which is not enabled: declined, it stays armed.
         update::OnInternetMethodButton();
         // This second press opens the question and does not return until it is answered, which
         // the callback below does while this step is still running.
         update::OnInternetMethodButton();
         internetArmed = ShownRoot() == MethodRoot() && gUpdate.Utility.Method == UpdateMethod::Internet;
         // The internet method is still armed, so this press just moves the choice back to
         // storage. The Next button then acts on the armed method in place of a second press.
         update::OnStorageMethodButton();
         update::OnMethodNextButton();
         acted = true;
       }),
       // The question's modal loop runs the script's passes too: this step waits for the one before.
       Step{[&] { return acted; },
            [&] { flashShown = ShownRoot() == update::FlashPageRoot() && gUpdate.Utility.Method == UpdateMethod::None; }}},
      [&] {
        if (!asked && ShownRoot() == pages::MessageBoxRoot()) {
          // Set before the click, so the box is cancelled once even if it is still up on a later
          // pass.
          asked = true;
          ClickCancel();
        }
      });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(armedOnly);
  EXPECT_TRUE(internetArmed);
  EXPECT_TRUE(flashShown);
}

TEST_F(FlashUtilityTest, WithoutAVolumeThereAreNoLists) {
  // Both flags start true, so a session that never reaches the last step fails instead of passing
  // unnoticed.
  bool drives = true, files = true;
  Run({Then([] {}), Open(), Then([&] {
         drives = FlashNode(update::kDriveListKey) != nullptr;
         files = FlashNode(update::kFileListKey) != nullptr;
       })});
  EXPECT_FALSE(drives);
  EXPECT_FALSE(files);
}

TEST_F(FlashUtilityTest, FoldersAreEnteredAndLeftAndARootStays) {
  const std::filesystem::path stick = Mount();
  // Two nested folders give a path to walk down and back up: root, A, A\B, A, root. The text file
  // beside them must not be listed.
  std::filesystem::create_directories(stick / "A" / "B");
  WriteFile(stick / "A" / "B" / "Q.CAP", {1});
  WriteFile(stick / "skip.txt", {1});
  std::string inB, upToA, atRoot;
  bool txtListed = true;
  // The flag starts true and a listed file has a row of 0 or more, so it turns false just when the
  // lookup really fails to find the name.
  Run({Then([] {}), Open(), Then([&] { txtListed = RowOf(FileLines(), "skip.txt") >= 0; }), Choose("A"), Choose("B"),
       Then([&] { inB = Folder(); }), Choose(".."), Then([&] { upToA = Folder(); }), Choose(".."),
       Then([&] {
         // The root's own ".." (when the file system gives one) keeps the root.
         if (RowOf(FileLines(), "..") >= 0) ChooseRow(FlashNode(update::kFileListKey), RowOf(FileLines(), ".."));
         // Read after the extra ".." has been tried, so the root is expected whether or not that
         // row exists. Folder names end in a backslash, the root's included.
         atRoot = Folder();
       })});
  EXPECT_FALSE(txtListed);
  EXPECT_EQ(inB, "fs0:\\A\\B\\");
  EXPECT_EQ(upToA, "fs0:\\A\\");
  EXPECT_EQ(atRoot, "fs0:\\");
}

TEST_F(FlashUtilityTest, TheDriveListShowsEveryVolumeAndARowOpensItsRoot) {
  // Mounted first, so this volume is fs0 and the stick is fs1. Row 1 of the drive list must open
  // the stick, and ON1.CAP proves it because the file exists on that volume alone.
  Mount(host::DevicePathKind::Sata);
  const std::filesystem::path stick = Mount();
  WriteFile(stick / "ON1.CAP", {1});
  UINT64 rows = 0;
  std::string folder;
  bool listed = false;
  Run({Then([] {}), Open(), Then([&] {
         auto *drives = static_cast<widgets::CListBox *>(FlashNode(update::kDriveListKey)->Widget->AsSetupItem());
         rows = drives->GetRowCount();
         ChooseRow(FlashNode(update::kDriveListKey), 1);
         folder = Folder();
         listed = RowOf(FileLines(), "ON1.CAP") >= 0;
       })});
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(folder, "fs1:\\");
  EXPECT_TRUE(listed);
}

// Holds a function rather than the bytes, so each file is built when its test runs.
struct FailureCase {
  const char *name;
  std::vector<UINT8> (*file)();
  const char *message;
};

std::vector<UINT8> EmptyFile() { return {}; }
// Differs from a good file in its key, which must be reported as not being a UEFI BIOS.
std::vector<UINT8> OtherKeyFile() { return UtilitySession::UpdateFile(0, {}, &TestDbKey()); }
// Keeps the default key but asks for the check to be refused, so a different message is expected
// than for the wrong key.
std::vector<UINT8> RefusedFile() { return UtilitySession::UpdateFile(kFlashRefuseCheck); }

class ChosenFileFailures : public FlashUtilityTest, public ::testing::WithParamInterface<FailureCase> {};

// The failure comes after the user has agreed to read the file. Enter closes the message, an empty
// step lets the session move on, and the flash page must be showing again with no reset.
TEST_P(ChosenFileFailures, AreToldAndTheUserStaysOnThePage) {
  const FailureCase &c = GetParam();
  const std::filesystem::path stick = Mount();
  WriteFile(stick / "NEW.CAP", c.file());
  bool back = false;
  const Outcome outcome =
      Run({Then([] {}), Open(), Choose("NEW.CAP"), When("Do you want to read this file?", [this] { Key(0, u'\r'); }),
           When(c.message, [this] { Key(0, u'\r'); }), Then([] {}),
           Then([&] { back = ShownRoot() == update::FlashPageRoot(); })});
  EXPECT_FALSE(outcome.reset.has_value());
  EXPECT_TRUE(back);
}

INSTANTIATE_TEST_SUITE_P(Files, ChosenFileFailures,
                         ::testing::Values(FailureCase{"Empty", EmptyFile, "Reading failed!"},
                                           FailureCase{"OtherKey", OtherKeyFile, "Selected file is not a UEFI BIOS!"},
                                           FailureCase{"Refused", RefusedFile, "Selected file is not a proper BIOS!"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FlashUtilityTest, AFailedWriteShowsTheDriversTextAndNoReset) {
  const std::filesystem::path stick = Mount();
  // The text is handed over inside the update file, and the script waits for the same words on
  // screen, so it must travel from the driver to the message.
  WriteFile(stick / "BAD.CAP", UpdateFile(kFlashFailWrite, "Flash part is write-protected"));
  bool told = false;
  const Outcome outcome = Run({Then([] {}), Open(), Choose("BAD.CAP"),
                               When("Do you want to read this file?", [this] { Key(0, u'\r'); }),
                               When("BIOS information:", [this] { Key(0, u'\r'); }),
                               // The write locked the keyboard; the pointer answers.
                               When("Flash part is write-protected", [&] {
                                 // The general failure line must be on screen together with the
                                 // driver's text.
                                 told = Shows("BIOS update failed!");
                                 ClickOk();
                               }),
                               Then([] {})});
  EXPECT_TRUE(told);
  EXPECT_FALSE(outcome.reset.has_value());
}

TEST_F(FlashUtilityTest, ASuccessfulWriteShowsItsProgressAndResetsFiveSecondsLater) {
  const std::filesystem::path stick = Mount();
  WriteFile(stick / "Q770V410.CAP", UpdateFile());
  bool sawBar = false, confirmShown = false, pathLine = false;
  UINT64 shownAt = 0, resetAt = 0;
  const Outcome outcome = Run(
      {Then([] {}), Open(), Choose("Q770V410.CAP"), When("Do you want to read this file?", [this] { Key(0, u'\r'); }),
       When("BIOS information:", [&] {
         // These lines describe the content of the chosen file and must appear before the write is
         // agreed to.
         confirmShown = Shows("  Model: KYX Q770-NOVA MARINE") && Shows("  Ver. 0410") && Shows("  Date: 11/02/2026");
         Key(0, u'\r');
       }),
       When("Update successfully! System will be reset!", [&] {
         // The path shown is not that of the chosen Q770V410.CAP: its file name is made up of the
         // model name and the version.
         pathLine = Shows("File Path: fs0:\\KYX Q770-NOVA MARINE-VEXO-0410.CAP");
         shownAt = platform().GetClock().NowMicros();
       })},
      [&] {
        // Checked on each pass because the bar belongs to the write in progress, during which no
        // script step is waiting. One sighting is enough.
        toolkit::CView *bar = ViewOf(FlashNode(update::kProgressBarKey));
        if (bar != nullptr && bar->IsVisible() && Shows("Processing...")) sawBar = true;
        // Overwritten on each pass, so what remains is the time of the last pass before the reset.
        resetAt = platform().GetClock().NowMicros();
      });
  ASSERT_TRUE(outcome.reset.has_value());
  EXPECT_EQ(*outcome.reset, EfiResetCold);
  EXPECT_TRUE(confirmShown);
  EXPECT_TRUE(pathLine);
  EXPECT_TRUE(sawBar);
  // Five seconds are 5,000,000 microseconds. The margin of 100,000 on either side allows for the
  // reset time being sampled once per pass.
  EXPECT_GE(resetAt - shownAt, 4900000u);
  EXPECT_LE(resetAt - shownAt, 5100000u);
}

TEST_F(FlashUtilityTest, TheBitlockerNoticeComesFirstWhenTheStoredSettingsAskForIt) {
  std::vector<UINT8> setup(443);
  // The size goes in as the room available and comes back as the variable's real size, which the
  // write below then uses.
  UINTN size = setup.size();
  EFI_GUID guid = board::kSetupVariableGuid;
  UINT32 attributes = 0;
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, &attributes, &size, setup.data()), EFI_SUCCESS);
  // One byte is changed in a copy of the stored variable, so the other settings and the attributes
  // stay as they were.
  setup[13] = 1;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, attributes, size, setup.data()), EFI_SUCCESS);
  const std::filesystem::path stick = Mount();
  WriteFile(stick / "NEW.CAP", UpdateFile());
  // Starts true, so the test fails if the last step is never reached.
  bool asked = true;
  // A TPM is present (working byte 18) and in use (stored byte 13).
  Run({Then([] { SetWorking(board::setup::TpmAbsent, 0); }), Open(), Choose("NEW.CAP"), When("Important Notice!!!", [this] { ClickCancel(); }), Then([] {}),
       Then([&] { asked = Shows("Do you want to read this file?"); })});
  EXPECT_FALSE(asked);
}

// Starts from the common options and changes just the boot mode. The capsule is added as a HOB
// before Run, so the session finds it when it starts.
class CapsuleBoot : public FlashUtilityTest {
 protected:
  host::PlatformOptions MakeOptions() override {
    host::PlatformOptions options = FlashUtilityTest::MakeOptions();
    options.bootMode = BOOT_ON_FLASH_UPDATE;
    return options;
  }
  void AddCapsule(const std::vector<UINT8> &image) {
    platform().Hobs().AddCapsuleHob(fwbuild::BuildCapsule(DEFAULT_UPDATE_CAPSULE_GUID, 0, image));
  }
};

TEST_F(CapsuleBoot, FlashesTheCapsuleWithoutAskingAndResets) {
  AddCapsule(UpdateFile());
  // Gathered over the passes with an or, so the flag stays set even if the question shows for a
  // moment. There is no step that opens the utility: the boot mode has to do it.
  bool asked = false;
  const Outcome outcome = Run({When("Update successfully! System will be reset!", [] {})},
                              [&] { asked = asked || Shows("Do you really want to update BIOS?"); });
  ASSERT_TRUE(outcome.reset.has_value());
  EXPECT_EQ(*outcome.reset, EfiResetCold);
  EXPECT_FALSE(asked);
}

TEST_F(CapsuleBoot, AFailedWriteSaysUpdateFailedAndDoesNotReset) {
  AddCapsule(UpdateFile(kFlashFailWrite, "no"));
  bool onFlashPage = false;
  const Outcome outcome = Run({When("Update failed!", [this] { ClickOk(); }),
                               {[this] { return !Shows("Update failed!"); },
                                [&] { onFlashPage = ShownRoot() == update::FlashPageRoot(); }}});
  EXPECT_FALSE(outcome.reset.has_value());
  EXPECT_TRUE(onFlashPage);
}

class RecoveryBoot : public FlashUtilityTest {
 protected:
  host::PlatformOptions MakeOptions() override {
    host::PlatformOptions options = FlashUtilityTest::MakeOptions();
    options.bootMode = BOOT_IN_RECOVERY_MODE;
    return options;
  }
};

// No step opens the utility, yet Escape must bring up its leave question. After such a boot,
// leaving ends in a cold reset instead of a return to another page.
TEST_F(RecoveryBoot, LeavingTheUtilityResets) {
  const Outcome outcome = Run({Then([] {}), Then([this] { Key(SCAN_ESC); }),
                               When("Do you want to leave Glim Flash 3?", [this] { Key(0, u'\r'); })});
  ASSERT_TRUE(outcome.reset.has_value());
  EXPECT_EQ(*outcome.reset, EfiResetCold);
}

TEST_F(FlashUtilityTest, LeavingGoesBackToThePageItWasOpenedFrom) {
  SetBoardItemControl(0, 0);
  toolkit::LayoutNode *before = nullptr;
  bool back = false;
  // Starts at a value other than the expected 0, so a failed read of the variable below can't pass
  // for a cleared request.
  UINT8 request = 0xEE;
  // Opens the utility twice in a row. The second opening must not replace the remembered page with
  // the flash page, or leaving would lead back to the utility itself.
  Run({Then([] {}), Then([&] { before = toolkit::gToolkit.Pages.CurrentPage; }), Open(), Open(),
       Then([this] { Key(SCAN_ESC); }), When("Do you want to leave Glim Flash 3?", [this] { Key(0, u'\r'); }),
       Then([] {}), Then([&] {
         back = before != nullptr && ShownRoot() == before && toolkit::gToolkit.Pages.CurrentPage == before;
         UINTN size = 1;
         EFI_GUID guid = {0x96569704, 0xfcf8, 0x4d11, {0x99, 0x72, 0x95, 0xc0, 0xe1, 0xff, 0x65, 0xb7}};
         // The returned status is not looked at; a byte changed from 0xEE to 0 is the evidence
         // that the read worked.
         rt()->GetVariable(const_cast<CHAR16 *>(u"EnterGlimUpdate"), &guid, nullptr, &size, &request);
       })});
  EXPECT_TRUE(back);
  EXPECT_EQ(request, 0);
}

}  // namespace
}  // namespace vexo::test

namespace vexo::test {
namespace {

// The focusable view of the Save & Exit row whose question is the id, or null.
toolkit::CView *ExitRowView(UINT16 QuestionId) {
  // Finds the form's page index, shows that page and searches its row list two levels deep, rows
  // and then their children. Showing the page is a lasting side effect, so the caller is on the
  // Save & Exit page afterwards. Null comes back when the form, the page, its list or a matching
  // view is missing.
  UINTN index = 0;
  if (toolkit::FindPageByFormId(board::kFormExit, &index) == nullptr) return nullptr;
  toolkit::LayoutNode *page = pages::ShowFormPage((UINT16)index);
  toolkit::LayoutNode *list = page != nullptr ? toolkit::FindNodeById(page, toolkit::kStyleFormRowList) : nullptr;
  for (toolkit::LayoutNode *row = list != nullptr ? list->FirstChild : nullptr; row != nullptr; row = row->NextSibling) {
    for (toolkit::LayoutNode *child = row->FirstChild; child != nullptr; child = child->NextSibling) {
      const SetupControl *control = toolkit::EngineControlOf(child->Descriptor);
      // Children without a control, with another question or without a widget are passed over. The
      // test on null comes first because the question is read through the pointer.
      if (control == nullptr || control->QuestionId != QuestionId || child->Widget == nullptr) continue;
      toolkit::CView *view = child->Widget->GetView();
      // A match that can't take the focus does not end the search, since a later child may carry
      // the same question.
      if (view != nullptr && view->IsFocusable()) return view;
    }
  }
  return nullptr;
}

// The board's "Vexo Glim Flash 3" item, chosen with Enter on the Save & Exit tab, opens the
// utility's flash page through the front end's exit items; the item's own form is not shown.
TEST_F(FlashUtilityTest, TheSaveAndExitItemOpensTheFlashPage) {
  SetBoardItemControl(0, 0);
  Mount();
  bool focused = false, flashShown = false;
  Run({Then([] {}), Then([&] {
         // The row is found by comparing this string id with the control's question id, so the
         // item's control must carry that number.
         toolkit::CView *view = ExitRowView(board::kStrGlimFlash);
         focused = view != nullptr;
         // The Enter key in the next step goes to the focused view, so the row must have the focus
         // before that step runs.
         if (view != nullptr) toolkit::GetFocusManager()->FocusView(view);
       }),
       Then([this] { Key(0, u'\r'); }), Then([] {}),
       Then([&] { flashShown = ShownRoot() == update::FlashPageRoot(); })});
  EXPECT_TRUE(focused);
  EXPECT_TRUE(flashShown);
}

}  // namespace
}  // namespace vexo::test
