#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "Platform.h"
#include "console/HostConsole.h"
#include "console/SerialTerminal.h"

namespace vexo::host {
namespace {

// Bytes typed on the terminal (a pipe here) reach the keyboard one key per read of the driver,
// so none is lost to a reader that drops type-ahead; Ctrl+] powers the board off.
TEST(SerialTerminalTest, TypedBytesBecomeKeysOneAtATime) {
  Platform platform;
  HostConsole &console = platform.Attach(std::make_unique<HostConsole>());
  ASSERT_EQ(console.InstallAll(platform.SystemTable()), EFI_SUCCESS);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE *in = fdopen(fds[0], "r");
  std::FILE *out = std::tmpfile();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  int powerOffs = 0;
  {
    SerialTerminal terminal(in, out);
    ASSERT_EQ(terminal.Attach(platform.BootServices(), console.Keyboard(), [&] { ++powerOffs; }), EFI_SUCCESS);
    const char typed[] = "\x1b[19~ok\r";
    ASSERT_EQ(write(fds[1], typed, sizeof(typed) - 1), (ssize_t)(sizeof(typed) - 1));

    EFI_SIMPLE_TEXT_INPUT_PROTOCOL *textIn = platform.SystemTable()->ConIn;
    std::vector<EFI_INPUT_KEY> keys;
    for (int poll = 0; poll < 20 && keys.size() < 4; ++poll) {
      platform.BootServices()->Stall(SerialTerminal::kPollMicros);
      EXPECT_LE(console.Keyboard().Pending(), 1u);  // never more than one waiting
      EFI_INPUT_KEY key{};
      if (!EFI_ERROR(textIn->ReadKeyStroke(textIn, &key))) keys.push_back(key);
    }
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].ScanCode, SCAN_F8);
    EXPECT_EQ(keys[1].UnicodeChar, u'o');
    EXPECT_EQ(keys[2].UnicodeChar, u'k');
    EXPECT_EQ(keys[3].UnicodeChar, CHAR_CARRIAGE_RETURN);

    ASSERT_EQ(write(fds[1], "\x1d", 1), 1);
    platform.BootServices()->Stall(2 * SerialTerminal::kPollMicros);
    EXPECT_EQ(powerOffs, 1);
    terminal.Detach();
  }
  std::fclose(in);
  std::fclose(out);
  close(fds[1]);
}

}  // namespace
}  // namespace vexo::host
