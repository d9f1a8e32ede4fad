// The post-manager routines, the boot-flow table's dispatchers and the OS request to boot to
// the firmware UI, on the host platform without consoles.
#include <uefi/GlobalVariable.h>

#include <map>

#include "PlatformFixture.h"
#include "boot/flow/BootFlowHooks.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/BootFlowTable.h"
#include "boot/flow/PostManagerProtocol.h"
#include "boot/options/BootOptionLists.h"
#include "boot/screen/BootLogoTable.h"
#include "boot/screen/BootScreenState.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextPopupState.h"

namespace vexo {
namespace {

// Drives the post-manager protocol, the boot-flow dispatchers and the OS-indications routine
// through their public calls, then checks the status codes together with the globals and variables
// they leave behind. SetUp resets the engine state, points the global system, boot and runtime
// tables at the fixture's platform and allocates the progress-bar record; TearDown undoes this in
// reverse, base fixture last. The boot-flow tests feed their input through stored variables, so
// the variable has to be written before the routine under test runs.
class PostManager : public test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetEngineState();
    ResetTextEngineState();
    ResetFormsState();
    ResetBootFlowState();
    gST = st();
    gBS = bs();
    gRT = rt();
    // Allocated last, once the resets are over and the global tables point at this platform. The
    // record starts zeroed, which is the state StepBeforeSetUpIsRefused relies on.
    gForms.PostManagerRecord = AllocateZeroPool(sizeof(ProgressBarRecord));
  }
  void TearDown() override {
    FreeAndClear(&gForms.PostManagerRecord);
    ResetEngineState();
    PlatformFixture::TearDown();
  }
  // The fatal assertion leaves this helper but not the calling test, so a failed write is reported
  // while the test carries on.
  void StoreBootFlow(UINT32 value) { ASSERT_EQ(WriteBootFlowVariable(value), EFI_SUCCESS); }
};

TEST_F(PostManager, ProgressBarKeepsWholeSteps) {
  // Step is the width divided by the steps, rounded down, and the kept width is step times steps:
  // 255 / 10 gives 25 and keeps 250, while 9 / 10 gives 0 and keeps nothing.
  const struct {
    UINT64 width, steps, step, kept;
  } rows[] = {{250, 10, 25, 250}, {255, 10, 25, 250}, {9, 10, 0, 0}};
  for (const auto &row : rows) {
    ASSERT_EQ(gPostManagerProtocol.SetupProgressBar(10, 20, row.width, 8, row.steps), EFI_SUCCESS);
    EXPECT_EQ(PostProgressBar()->Step, row.step) << row.width;
    EXPECT_EQ(PostProgressBar()->Width, row.kept) << row.width;
  }
  // Zero steps is refused instead of being divided by. The bar set up by the last row stays in
  // place, so stepping still succeeds even though its step is 0.
  EXPECT_EQ(gPostManagerProtocol.SetupProgressBar(0, 0, 100, 8, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gPostManagerProtocol.StepProgressBar(), EFI_SUCCESS);
}

TEST_F(PostManager, StepBeforeSetUpIsRefused) { EXPECT_EQ(gPostManagerProtocol.StepProgressBar(), EFI_UNSUPPORTED); }

TEST_F(PostManager, CursorOutsideTheScreenIsRefused) {
  ASSERT_EQ(gPostManagerProtocol.SetPostCursor(5, 3), EFI_SUCCESS);
  // Column 120 is refused without moving the cursor, so the read below still finds 5 and 3.
  EXPECT_EQ(gPostManagerProtocol.SetPostCursor(120, 3), EFI_UNSUPPORTED);
  UINTN column = 0, row = 0;
  ASSERT_EQ(gPostManagerProtocol.GetPostCursor(&column, &row), EFI_SUCCESS);
  EXPECT_EQ(column, 5u);
  EXPECT_EQ(row, 3u);
  EXPECT_EQ(gPostManagerProtocol.GetPostCursor(nullptr, &row), EFI_INVALID_PARAMETER);
}

TEST_F(PostManager, WithoutConsoleOrBeforeTheHotKeyWaitPopupsAreNotReady) {
  UINT8 result = 0;
  EXPECT_EQ(gPostManagerProtocol.PostMessageBox(const_cast<CHAR16 *>(u"T"), const_cast<CHAR16 *>(u"X"), 1, &result),
            EFI_NOT_READY);
  UINT16 selected = 0;
  EXPECT_EQ(gPostManagerProtocol.PostPopupMenu(nullptr, 1, 2, nullptr, 0, &selected), EFI_NOT_READY);
  EXPECT_EQ(gPostManagerProtocol.ShowPostMessage(const_cast<CHAR16 *>(u"x")), EFI_NOT_READY);
  // With boot messages off the answer changes from not ready to unsupported, so a caller can tell
  // a display that is missing from output that is switched off.
  gPostManager.BootMessages = FALSE;
  EXPECT_EQ(gPostManagerProtocol.ShowPostMessage(const_cast<CHAR16 *>(u"x")), EFI_UNSUPPORTED);
  EXPECT_EQ(gPostManagerProtocol.ShowPostMessageEx(const_cast<CHAR16 *>(u"x"), 2), EFI_UNSUPPORTED);
  EXPECT_EQ(gPostManagerProtocol.LeaveQuietBoot(), EFI_UNSUPPORTED);
}

// A provider sees the engine's state through the addresses it is handed, the boot-option
// markers and the boot-logo table with its key among them.
std::map<UINT32, VOID *> gShared;
// Stands in for the provider's callback: it keeps the address by index and ignores the other
// arguments, so the test can look through the pointers afterwards.
EFI_STATUS EFIAPI RecordShared(UINT32 Index, BOOLEAN, VOID *Address, VOID *) {
  gShared[Index] = Address;
  return EFI_SUCCESS;
}

TEST_F(PostManager, TheProviderIsHandedTheEngineState) {
  gShared.clear();
  PostUiProviderProtocol provider{};
  provider.ShareVariable = RecordShared;
  InstallFakeProtocol(POST_UI_PROVIDER_PROTOCOL_GUID, &provider);
  // Three different values let the checks below tell the slots apart: 8 holds the boot marker, 9
  // the driver marker and 13 the table key.
  gBootOptions.BootMarker = 0xFFFE;
  gBootOptions.DriverMarker = 0xFFFD;
  gBootLogoTable.TableKey = 42;
  gPostManagerProtocol.GetPostState(nullptr, nullptr, nullptr, nullptr);  // looks the provider up
  // Indexing the map adds a null entry for an index that was not shared, so a gap fails the check
  // under its own number.
  for (UINT32 index : {0u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 13u}) {
    EXPECT_NE(gShared[index], nullptr) << index;
  }
  EXPECT_EQ(*static_cast<UINT16 *>(gShared[8]), 0xFFFE);
  EXPECT_EQ(*static_cast<UINT16 *>(gShared[9]), 0xFFFD);
  // Slot 12 is compared by address: the provider gets the location of the Table field, not a copy
  // of its value.
  EXPECT_EQ(gShared[12], static_cast<VOID *>(&gBootLogoTable.Table));
  EXPECT_EQ(*static_cast<UINTN *>(gShared[13]), 42u);
  // The markers and the table key set above belong to state this class's SetUp does not reset, so
  // the test clears them itself.
  ResetBootOptionListState();
  ResetBootScreenState();
}

TEST_F(PostManager, PostByteAndStateRoundTrip) {
  ASSERT_EQ(gPostManagerProtocol.SetPostByte(0x1F), EFI_SUCCESS);
  UINT8 byte = 0;
  ASSERT_EQ(gPostManagerProtocol.GetPostByte(&byte), EFI_SUCCESS);
  EXPECT_EQ(byte, 0x1F);
  SetPostState(PostState::HotKeyWait);
  EXPECT_EQ(gPostManagerProtocol.GetPostState(nullptr, nullptr, nullptr, nullptr), 3u);
}

TEST_F(PostManager, TableDispatchByStoredCondition) {
  const struct {
    UINT32 stored;
    EFI_STATUS dispatch, retry;
    UINT8 setupAfter;
  } rows[] = {
      {3, EFI_SUCCESS, EFI_SUCCESS, 1},            // no row: nothing happens
      {Condition::Normal, EFI_SUCCESS, EFI_UNSUPPORTED, 1},
      {Condition::BootingNotAllowed, EFI_UNSUPPORTED, EFI_NOT_STARTED, 1},
      {Condition::Retry, EFI_NOT_STARTED, EFI_NOT_STARTED, 0},  // drops the setup request
      {Condition::FastBoot, EFI_NOT_STARTED, EFI_UNSUPPORTED, 0},
  };
  for (const auto &row : rows) {
    StoreBootFlow(row.stored);
    // Set again for each row because the Retry and FastBoot rows clear it.
    gBootFlow.SetupRequest = 1;
    EXPECT_EQ(DispatchBootFlowTable(), row.dispatch) << row.stored;
    EXPECT_EQ(gBootFlow.SetupRequest, row.setupAfter) << row.stored;
    // Runs on the same stored condition after the dispatch, and the two can differ: Normal
    // dispatches with success but its retry is unsupported.
    EXPECT_EQ(RetryBootFlowTable(), row.retry) << row.stored;
  }
  // Holds because FastBoot is the last row; a row added after it could change the value.
  EXPECT_EQ(gBootFlow.Condition, Condition::FastBoot);  // the fast-boot row's callback
}

TEST_F(PostManager, OsRequestForTheFirmwareUiIsTakenOnce) {
  // Bit 0 is the request to boot to the firmware UI, and bit 2 is an unrelated bit that must
  // survive.
  UINT64 indications = 0x5;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"OsIndications"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                              7, sizeof(indications), &indications),
            EFI_SUCCESS);
  ASSERT_EQ(PublishOsIndicationsSupport(), EFI_SUCCESS);
  EXPECT_EQ(ReadBootFlowVariable(), Condition::FirmwareUiRequested);
  // GetVariable overwrites the size with the length it found, so it is set before each read.
  UINTN size = sizeof(indications);
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"OsIndications"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                              nullptr, &size, &indications),
            EFI_SUCCESS);
  // 0x5 with bit 0 cleared leaves 0x4: the request is consumed and the other bit is kept.
  EXPECT_EQ(indications, 0x4u);
  UINT64 supported = 0;
  size = sizeof(supported);
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"OsIndicationsSupported"),
                              const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), nullptr, &size, &supported),
            EFI_SUCCESS);
  EXPECT_EQ(supported, 1u);
}

}  // namespace
}  // namespace vexo
