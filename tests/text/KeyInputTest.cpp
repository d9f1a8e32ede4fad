/*
 * Checks two stages of key handling: the mapping from a raw key record to an engine action, and
 * the timed read that fills such a record. The mapping cases build their records by hand and need
 * no platform. The read cases press keys on the fixture's keyboard and expect the first key back
 * and the rest of the queue gone.
 */
#include "TextFixture.h"
#include "engine/text/KeyInput.h"

namespace vexo::test {
namespace {

TEST(KeyActionTest, KeysMapToActions) {
  struct Case {
    UINT16 scan;
    CHAR16 c;
    UINT32 shift;
    EngineAction action;
  } cases[] = {
      {0, CHAR_TAB, 0, EngineAction::NextField},
      {0, CHAR_TAB, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED, EngineAction::PreviousField},
      {0, CHAR_TAB, EFI_SHIFT_STATE_VALID | EFI_RIGHT_SHIFT_PRESSED, EngineAction::PreviousField},
      {0, CHAR_TAB, EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED, EngineAction::None},
      {0, u'K', 0, EngineAction::Letter},
      {0, u'k', 0, EngineAction::ScrollUp},
      {0, u'm', 0, EngineAction::ScrollDown},
      {0, u'5', 0, EngineAction::Digit},
      {0, u'*', 0, EngineAction::None},
      {0, CHAR_CARRIAGE_RETURN, EFI_SHIFT_STATE_VALID, EngineAction::Enter},
      {SCAN_ESC, 0, 0, EngineAction::Escape},
      {SCAN_PAGE_DOWN, 0, 0, EngineAction::PageDown},
      {SCAN_END, 0, 0, EngineAction::End},
      {0, u' ', 0, EngineAction::Space},
      {0, CHAR_BACKSPACE, 0, EngineAction::DeleteBack},
  };
  for (const Case &c : cases) {
    KeyRecord key{c.scan, c.c, c.shift, 0, {}};
    EXPECT_EQ(MapKeyToAction(&key), static_cast<UINT32>(c.action)) << "scan " << c.scan << " char " << (int)c.c;
  }
}

class KeyReadTest : public TextFixture {};

TEST_F(KeyReadTest, OneKeyPerReadAndNoneWithinTheWait) {
  KeyRecord key{};
  // With nothing pressed, the read gives up with EFI_NOT_READY instead of blocking.
  EXPECT_EQ(ReadKeyWithTimeout(&key), EFI_NOT_READY);
  Press(0, u'a');
  Press(0, u'b');
  Press(0, u'c');
  ASSERT_EQ(ReadKeyWithTimeout(&key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, u'a');
  EXPECT_EQ(ReadKeyWithTimeout(&key), EFI_NOT_READY);  // the type-ahead was dropped
}

// A firmware that is not the board's own has no key-code protocol on the console input, and a
// shell's console wrapper may offer only Simple Text Input: the reader falls back to each.
TEST_F(KeyReadTest, KeysComeThroughTheSimplerInputsOfAnotherFirmware) {
  const EFI_HANDLE input = gST->ConsoleInHandle;
  // The removals add up: the second pass runs with both the key-code and the extended protocol
  // gone, so the keys have to arrive through plain Simple Text Input.
  for (EFI_GUID guid : {KEY_CODE_PROTOCOL_GUID, EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID}) {
    VOID *iface = nullptr;
    ASSERT_EQ(bs()->HandleProtocol(input, &guid, &iface), EFI_SUCCESS);
    ASSERT_EQ(bs()->UninstallProtocolInterface(input, &guid, iface), EFI_SUCCESS);
    KeyRecord key{};
    // An empty read first shows that nothing is left from the previous pass, so the key found
    // below was pressed in this one.
    EXPECT_EQ(ReadKeyWithTimeout(&key), EFI_NOT_READY);
    Press(SCAN_DOWN, 0);
    Press(0, u'x');
    ASSERT_EQ(ReadKeyWithTimeout(&key), EFI_SUCCESS);
    EXPECT_EQ(key.ScanCode, SCAN_DOWN);
    EXPECT_EQ(ReadKeyWithTimeout(&key), EFI_NOT_READY);  // the type-ahead was dropped
  }
}

}  // namespace
}  // namespace vexo::test
