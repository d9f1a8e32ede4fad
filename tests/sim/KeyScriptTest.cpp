/*
 * Checks the key-script parser by feeding it short script texts and comparing the flat event list
 * it fills. One script line can become several events, since typed text is split into a key per
 * character, so the tests address events by position in the list rather than by line. The delay of
 * an event depends on its own prefix and on whether a key came just before it. A script that does
 * not parse must give an error with its line number and no events.
 */
#include <gtest/gtest.h>

#include "KeyScript.h"

namespace vexo::sim {
namespace {

TEST(KeyScriptTest, ParsesEveryCommandWithItsDelay) {
  std::vector<ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("# boot into setup\n"
                             "+500ms key F2\n"
                             "+2s key Shift+Tab   # back one field\n"
                             "type \"a\\\"b\"\n"
                             "+1ms mouse 512 384 click\n"
                             "wheel -2\n"
                             "+250us screenshot setup-main\n"
                             "expect-text \"Boot Menu\"\n"
                             "\n"
                             "quit\n",
                             ev, error))
      << error;
  // The eight commands give ten events, because the quoted text holds three characters: a, an
  // escaped quote and b. The comment line and the blank line add none, so the mouse event sits at
  // index 5.
  ASSERT_EQ(ev.size(), 10u);
  EXPECT_EQ(ev[0].delayMicros, 500'000u);
  EXPECT_EQ(ev[0].key.scanCode, SCAN_F2);
  EXPECT_EQ(ev[1].delayMicros, 2'000'000u);
  EXPECT_EQ(ev[1].key.unicodeChar, CHAR_TAB);
  EXPECT_EQ(ev[1].key.shiftState, EFI_LEFT_SHIFT_PRESSED);
  // Typed text: one key per character, spaced out, the first one from the key before it too.
  EXPECT_EQ(ev[2].key.unicodeChar, u'a');
  EXPECT_EQ(ev[2].delayMicros, kTypeIntervalMicros);
  EXPECT_EQ(ev[3].key.unicodeChar, u'"');
  EXPECT_EQ(ev[4].key.unicodeChar, u'b');
  EXPECT_EQ(ev[4].delayMicros, kTypeIntervalMicros);
  EXPECT_EQ(ev[5].action, ScriptAction::Mouse);
  EXPECT_EQ(ev[5].mouse, MouseAction::Click);
  EXPECT_EQ(ev[5].x, 512);
  EXPECT_EQ(ev[6].wheel, -2);
  EXPECT_EQ(ev[7].text, "setup-main");
  EXPECT_EQ(ev[7].delayMicros, 250u);
  EXPECT_EQ(ev[8].text, "Boot Menu");
  EXPECT_EQ(ev[9].action, ScriptAction::Quit);
}

// A reader that drops type-ahead must still see Enter typed right behind a text.
TEST(KeyScriptTest, AKeyRightBehindAnotherWaitsTheTypingInterval) {
  std::vector<ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("wait\ntype \"DATA\"\nkey Enter\nscreenshot s\nkey Esc\n", ev, error)) << error;
  // Wait is event 0, the letters of DATA are 1 to 4, Enter is 5, the screenshot is 6 and Esc is 7.
  ASSERT_EQ(ev.size(), 8u);
  EXPECT_EQ(ev[1].delayMicros, 0u);  // after a wait, not a key
  EXPECT_EQ(ev[5].key.unicodeChar, CHAR_CARRIAGE_RETURN);
  EXPECT_EQ(ev[5].delayMicros, kTypeIntervalMicros);
  EXPECT_EQ(ev[7].delayMicros, 0u);  // after a screenshot
}

// A key gives either a scan code or a character, with the other field zero. The lone "+" must be
// read as a key although the same sign joins modifiers, as in Shift+Tab, and "home" shows that a
// lower-case name is accepted.
TEST(KeyScriptTest, KeyNamesGiveUefiScanCodes) {
  const struct {
    const char *name;
    UINT16 scan;
    CHAR16 ch;
  } cases[] = {{"Del", 0x08, 0},  {"F2", 0x0C, 0},   {"F8", 0x12, 0},    {"Esc", 0x17, 0},   {"Up", 0x01, 0},
               {"PgDn", 0x0A, 0}, {"F12", 0x16, 0},  {"Enter", 0, 0x0D}, {"Tab", 0, 0x09},   {"k", 0, u'k'},
               {"+", 0, u'+'},    {"home", 0x05, 0}};
  for (const auto &c : cases) {
    auto key = host::ParseKeyName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->scanCode, c.scan) << c.name;
    EXPECT_EQ(key->unicodeChar, c.ch) << c.name;
  }
}

TEST(KeyScriptTest, RefusesMalformedLinesWithTheirNumber) {
  const struct {
    const char *script;
    const char *error;
  } cases[] = {
      {"key F2\nkey Nope\n", "line 2: unknown key Nope"},
      {"+5min key F2", "line 1: bad delay +5min"},
      {"mouse 10\n", "line 1: mouse needs x and y"},
      {"screenshot ../../etc/x", "line 1: screenshot needs a plain file name"},
      {"type \"unterminated", "line 1: type needs a quoted text"},
      {"quit now", "line 1: unexpected text at the end"},
      {"dance", "line 1: unknown command dance"},
  };
  for (const auto &c : cases) {
    std::vector<ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, ev, error)) << c.script;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(ev.empty());
  }
}

}  // namespace
}  // namespace vexo::sim
