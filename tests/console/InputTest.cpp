/*
 * Feeds simulated key presses and pointer moves into the host console and reads them back through
 * the firmware protocols installed on a test platform. Keys pass through a shared queue, and
 * depending on the protocol they are polled, signalled by an event, delivered to a registered
 * callback or held back by a password lock. Pointer actions are queued too, and each Update call
 * steps to the next reading.
 */
#include <gtest/gtest.h>

#include "Platform.h"
#include "console/HostConsole.h"

namespace vexo::host {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(console.InstallAll(platform.SystemTable()), EFI_SUCCESS); }
  // The protocol is looked up on the console input handle, as a client would do it. If the lookup
  // fails, the result may be null, so the caller checks it.
  KeyCodeProtocol *KeyCode() {
    VOID *iface = nullptr;
    EFI_GUID guid = KEY_CODE_PROTOCOL_GUID;
    EXPECT_EQ(platform.BootServices()->HandleProtocol(platform.SystemTable()->ConsoleInHandle, &guid, &iface),
              EFI_SUCCESS);
    return static_cast<KeyCodeProtocol *>(iface);
  }
  Platform platform;
  // Declared after platform because its initializer calls Attach on it. The platform takes the
  // console by unique_ptr, and the fixture keeps just a reference.
  HostConsole &console = platform.Attach(std::make_unique<HostConsole>());
};

TEST_F(InputTest, KeysReachEveryInputProtocolWithTheirState) {
  KeyCodeProtocol *code = KeyCode();
  ASSERT_NE(code, nullptr);
  // The event tracks the queue: not ready while it is empty, signalled once a key is waiting.
  EFI_EVENT wait = code->WaitForKey;
  EXPECT_EQ(platform.BootServices()->CheckEvent(wait), EFI_NOT_READY);

  console.Keyboard().Press(SCAN_F2, 0, EFI_LEFT_SHIFT_PRESSED);
  EXPECT_EQ(platform.BootServices()->CheckEvent(wait), EFI_SUCCESS);
  KeyRecord r{};
  ASSERT_EQ(code->ReadKey(code, &r), EFI_SUCCESS);
  EXPECT_EQ(r.ScanCode, SCAN_F2);
  EXPECT_EQ(r.UnicodeChar, 0);
  // The valid bit is reported together with the pressed modifier, so a reader can tell a known
  // state from an unreported one.
  EXPECT_EQ(r.KeyShiftState, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED);
  EXPECT_EQ(code->ReadKey(code, &r), EFI_NOT_READY);

  // A modifier alone is reported only after the driver asked for partial keys, and Simple Text
  // Input never shows it.
  console.Keyboard().PressModifierAlone(EFI_LEFT_CONTROL_PRESSED);
  EXPECT_EQ(console.Keyboard().Pending(), 0u);
  // The exposed bit is what asks for partial keys; without it, the lone modifier above was not
  // queued at all.
  EFI_KEY_TOGGLE_STATE toggles = EFI_TOGGLE_STATE_VALID | EFI_KEY_STATE_EXPOSED;
  ASSERT_EQ(code->SetState(code, &toggles), EFI_SUCCESS);
  console.Keyboard().PressModifierAlone(EFI_LEFT_CONTROL_PRESSED);
  console.Keyboard().Press(0, CHAR_CARRIAGE_RETURN);
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = platform.SystemTable()->ConIn;
  EFI_INPUT_KEY key{};
  // The queue now holds the lone modifier followed by the carriage return. This protocol cannot
  // express a modifier on its own, so the read skips it and returns the second entry.
  ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, CHAR_CARRIAGE_RETURN);
}

EFI_KEY_DATA gNotified{};
int gNotifyCount = 0;
EFI_STATUS EFIAPI OnKey(EFI_KEY_DATA *data) {
  gNotified = *data;
  ++gNotifyCount;
  return EFI_SUCCESS;
}

TEST_F(InputTest, NotifyRunsOnlyForTheRegisteredKeyAndState) {
  VOID *iface = nullptr;
  EFI_GUID guid = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID;
  ASSERT_EQ(platform.BootServices()->HandleProtocol(platform.SystemTable()->ConsoleInHandle, &guid, &iface),
            EFI_SUCCESS);
  auto *ex = static_cast<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *>(iface);
  // A shift state with just the valid bit asks for F8 with no modifier held, so Alt+F8 must not
  // match.
  EFI_KEY_DATA want{{SCAN_F8, 0}, {EFI_SHIFT_STATE_VALID, 0}};
  VOID *handle = nullptr;
  gNotifyCount = 0;
  ASSERT_EQ(ex->RegisterKeyNotify(ex, &want, OnKey, &handle), EFI_SUCCESS);
  console.Keyboard().Press(SCAN_F8, 0, EFI_LEFT_ALT_PRESSED);  // other shift state
  console.Keyboard().Press(SCAN_F7, 0);
  EXPECT_EQ(gNotifyCount, 0);
  console.Keyboard().Press(SCAN_F8, 0);
  EXPECT_EQ(gNotifyCount, 1);
  EXPECT_EQ(gNotified.Key.ScanCode, SCAN_F8);
  ASSERT_EQ(ex->UnregisterKeyNotify(ex, handle), EFI_SUCCESS);
  // The first call used up the handle, so the second is refused instead of removing something
  // else.
  EXPECT_EQ(ex->UnregisterKeyNotify(ex, handle), EFI_INVALID_PARAMETER);
  console.Keyboard().Press(SCAN_F8, 0);
  EXPECT_EQ(gNotifyCount, 1);
}

// While locked, typed keys go to the password comparison and not to readers. A carriage return
// ends each attempt.
TEST_F(InputTest, LockedInputOpensOnlyForThePassword) {
  VOID *iface = nullptr;
  EFI_GUID guid = EFI_CONSOLE_CONTROL_PROTOCOL_GUID;
  ASSERT_EQ(platform.BootServices()->LocateProtocol(&guid, nullptr, &iface), EFI_SUCCESS);
  auto *control = static_cast<EFI_CONSOLE_CONTROL_PROTOCOL *>(iface);
  ASSERT_EQ(control->LockStdIn(control, const_cast<CHAR16 *>(u"abc")), EFI_SUCCESS);
  auto type = [&](const char16_t *text) {
    for (const char16_t *p = text; *p; ++p) console.Keyboard().Press(0, *p);
  };
  // A wrong attempt leaves the lock in place, and its characters must not turn up in the input
  // queue afterwards.
  type(u"abd\r");
  EFI_CONSOLE_CONTROL_SCREEN_MODE mode;
  BOOLEAN gop = FALSE, locked = FALSE;
  ASSERT_EQ(control->GetMode(control, &mode, &gop, &locked), EFI_SUCCESS);
  EXPECT_TRUE(locked);
  EFI_INPUT_KEY key{};
  EXPECT_EQ(platform.SystemTable()->ConIn->ReadKeyStroke(platform.SystemTable()->ConIn, &key), EFI_NOT_READY);
  // The matching attempt opens the lock, and the x right behind it is the first key a reader gets.
  // The password characters and the carriage return are consumed.
  type(u"abc\rx");
  ASSERT_EQ(control->GetMode(control, &mode, &gop, &locked), EFI_SUCCESS);
  EXPECT_FALSE(locked);
  ASSERT_EQ(platform.SystemTable()->ConIn->ReadKeyStroke(platform.SystemTable()->ConIn, &key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, u'x');
}

TEST_F(InputTest, BoardPointerSeesEveryPressReleaseAndWheelNotch) {
  BOARD_POINTER_PROTOCOL *p = console.Pointer().BoardPointer();
  ASSERT_EQ(p->SetRange(p, 0, 0, 1024, 768), EFI_SUCCESS);
  console.Pointer().Click(512, 384);
  console.Pointer().Wheel(2);
  std::vector<INT32> codes;
  INT32 x = 0, y = 0, z = 0;
  // The click gives three readings, the move, the press and the release, and each of the two wheel
  // notches gives two, which makes seven. A reader polling slowly therefore misses none of them.
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(p->Update(p), EFI_SUCCESS);
    INT32 code = -1;
    ASSERT_EQ(p->GetButtonState(p, &code), EFI_SUCCESS);
    codes.push_back(code);
  }
  ASSERT_EQ(p->GetPosition(p, &x, &y, &z), EFI_SUCCESS);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
  // The move, press, release, then each notch followed by a plain reading.
  EXPECT_EQ(codes, (std::vector<INT32>{BOARD_POINTER_NO_BUTTON, BOARD_POINTER_PRIMARY, BOARD_POINTER_NO_BUTTON, BOARD_POINTER_WHEEL_UP,
                                       BOARD_POINTER_NO_BUTTON, BOARD_POINTER_WHEEL_UP, BOARD_POINTER_NO_BUTTON}));

  console.Pointer().MoveTo(5000, -20);  // clamped to the range
  p->Update(p);
  p->GetPosition(p, &x, &y, &z);
  // The upper bound passed to SetRange is exclusive, so with a range of 1024 the largest position
  // is 1023.
  EXPECT_EQ(x, 1023);
  EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace vexo::host
