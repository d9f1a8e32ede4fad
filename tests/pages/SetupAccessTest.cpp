// The setup variable access protocol as another driver uses it while the graphical setup runs:
// a template message box answered by the user, the profile page without a USB drive, the
// standard defaults without the defaults hook, and the announcement at each setup entry.
#include <gtest/gtest.h>

#include "DialogSession.h"
#include "boot/events/SetupVariableAccess.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/MessageBoxPresets.h"
#include "lib/Utf16.h"

namespace vexo::test {
namespace {

std::string PlatformString(EFI_HII_HANDLE package, EFI_STRING_ID id) {
  CHAR16 *text = GetHiiString(package, id, nullptr);
  std::string s = text != nullptr ? Utf16ToUtf8(std::u16string_view((const char16_t *)text)) : "";
  if (text != nullptr) gBS->FreePool(text);
  return s;
}

TEST_F(DialogSession, TemplateBoxOfACallersPackageAnswersNoAsOne) {
  MessageBoxTemplate box = PresetTemplate(MessageBoxPreset::ExitWithoutSaving);
  UINT8 answer = 0, unknown = 0;
  bool titleShown = false, emptyShown = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        box.HiiHandle = reinterpret_cast<UINT64>(gStartup.OwnHiiHandle);
        answer = LocateSetupVariableAccess()->ShowTemplateMessageBox(&box, 3);
        // A text id the package does not hold: the box shows no text, and is answered.
        MessageBoxTemplate missing = box;
        missing.TextId = 0xFFF0;
        unknown = LocateSetupVariableAccess()->ShowTemplateMessageBox(&missing, 1);
      }},
      {[&] {
        titleShown = Shows(PlatformString(static_cast<EFI_HII_HANDLE>(gStartup.OwnHiiHandle), box.TitleId));
        ClickCancel();
      }},
      Idle(3),
      {[&] {
        emptyShown = !Shows(PlatformString(static_cast<EFI_HII_HANDLE>(gStartup.OwnHiiHandle), box.TextId));
        Key(0, u'\r');
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(titleShown);
  EXPECT_EQ(answer, 1) << "No";
  EXPECT_TRUE(emptyShown);
  EXPECT_EQ(unknown, 0) << "Ok";
}

TEST_F(DialogSession, ProfileLaunchWithoutAUsbDriveSaysSoAndFails) {
  EFI_STATUS status = EFI_SUCCESS;
  bool told = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        status = LocateSetupVariableAccess()->LaunchUserProfile(nullptr);
      }},
      {[&] {
        told = Shows("Unable to launch Vexo User Profile");
        Key(0, u'\r');
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(told);
  EXPECT_EQ(status, EFI_LOAD_ERROR);
}

TEST_F(DialogSession, StandardDefaultsComeBackIntoTheWorkingCopy) {
  UINT8 before = 0, after = 0xEE;
  const Steps steps = {[&] {
    PassUntilIdle();
    SetWorking(board::setup::FastBoot, 1);
    before = Working(board::setup::FastBoot);
    LocateSetupVariableAccess()->ReloadStandardDefaults();
    after = Working(board::setup::FastBoot);
    Key(0x17, 0);
  }};
  try {
    EnterSetup(steps);
  } catch (const host::PlatformReset &) {
    // Loaded defaults make leaving setup reset the board.
  }
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, board::setup::FastBoot.standard);
}

// A driver waiting for the protocol: its notify fires at every setup entry and reads "Setup"
// by name; the table it finds is the same each time.
struct AccessWaiter {
  int fired = 0;
  std::vector<SetupVariableAccessProtocol *> tables;
  UINT64 setupSize = 0;
  static VOID EFIAPI Notify(EFI_EVENT, VOID *Context) {
    auto *self = static_cast<AccessWaiter *>(Context);
    ++self->fired;
    SetupVariableAccessProtocol *access = LocateSetupVariableAccess();
    self->tables.push_back(access);
    EFI_GUID guid = board::kSetupVariableGuid;
    UINT8 *bytes = nullptr;
    if (access != nullptr) access->FindCachedVariable(u"Setup", &guid, &bytes, &self->setupSize);
  }
};

TEST_F(DialogSession, EverySetupEntryAnnouncesTheSameTable) {
  AccessWaiter waiter;
  EFI_EVENT event = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, AccessWaiter::Notify, &waiter, &event), EFI_SUCCESS);
  VOID *registration = nullptr;
  ASSERT_EQ(bs()->RegisterProtocolNotify(const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_READY_GROUP_GUID), event,
                                         &registration),
            EFI_SUCCESS);
  const Steps leave = {[&] {
    PassUntilIdle();
    Key(0x17, 0);
  }};
  EnterSetup(leave);
  platform().Dispatch();
  EnterSetup(leave);
  platform().Dispatch();
  EXPECT_GE(waiter.fired, 2);
  ASSERT_GE(waiter.tables.size(), 2u);
  EXPECT_NE(waiter.tables.front(), nullptr);
  EXPECT_EQ(waiter.tables.front(), waiter.tables.back());
  EXPECT_GT(waiter.setupSize, 400u) << "\"Setup\" found by name";
}

}  // namespace
}  // namespace vexo::test
