/*
 * Checks the simulator's command-line parser on one long valid line and on a table of bad ones,
 * and then checks the flag list against the help text and the README. The parser fills an options
 * object and returns false with a message when it refuses an argument. Asking for help takes that
 * same false path, with "help" as the message.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SimOptions.h"

namespace vexo::sim {
namespace {

TEST(SimOptionsTest, FlagsParseAsGetoptLongDoes) {
  SimOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimArgs({"--headless", "--usb", "a", "--usb=b", "--disk", "d.img", "--nvram=n.bin", "--csm",
                            "--serial", "--virtual-time", "--board", "x.fd", "--net", "ns", "--update-server", "upd",
                            "--display", "1920x1080", "--reset-request", "warm"},
                           o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.usbDirs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(o.disks, (std::vector<std::string>{"d.img"}));
  EXPECT_EQ(o.nvramPath, "n.bin");
  EXPECT_EQ(o.boardPath, "x.fd");
  EXPECT_TRUE(o.csm && o.serialConsole);
  EXPECT_EQ(o.time, host::TimeMode::Virtual);
  EXPECT_EQ(o.net, host::BoardNetworkMode::Namespace);
  EXPECT_EQ(o.updateServerDir, "upd");
  ASSERT_TRUE(o.displayMode.has_value());
  EXPECT_EQ(o.displayMode->width, 1920u);
  EXPECT_EQ(o.displayMode->height, 1080u);
  EXPECT_EQ(o.resetRequest, EfiResetWarm);

  // Both "--script" and "--script=" count as a missing value. The display rows cover a missing
  // height, trailing text after a valid size, and a size that is well formed but refused.
  const struct {
    std::vector<std::string> args;
    const char *error;
  } bad[] = {
      {{"--script"}, "--script needs a value"},
      {{"--script="}, "--script needs a value"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--net", "wifi"}, "--net does not take wifi"},
      {{"--display", "1920x"}, "--display does not take 1920x"},
      {{"--display", "1920x1080p"}, "--display does not take 1920x1080p"},
      {{"--display", "16x16"}, "--display does not take 16x16"},
      {{"--reset-request", "hot"}, "--reset-request does not take hot"},
      {{"-x"}, "unknown option -x"},
      {{"stray"}, "unexpected argument stray"},
      {{"--help"}, "help"},
      {{"-h"}, "help"},
  };
  for (const auto &c : bad) {
    // New options for each row, so that nothing set by an earlier row can affect the next.
    SimOptions fresh;
    std::string why;
    EXPECT_FALSE(ParseSimArgs(c.args, fresh, why)) << c.args[0];
    EXPECT_EQ(why, c.error) << c.args[0];
  }
}

// Every flag is in --help and in the README a user reads first.
TEST(SimOptionsTest, TheHelpAndTheReadmeListEveryFlag) {
  std::ifstream in(VEXO_README);
  ASSERT_TRUE(in) << VEXO_README;
  std::stringstream readme;
  readme << in.rdbuf();
  for (const std::string &flag : SimFlagNames()) {
    EXPECT_NE(SimUsage().find(flag), std::string::npos) << flag;
    // The search includes the opening backtick but no closing one, so a flag written together with
    // its value in one code span is found too.
    EXPECT_NE(readme.str().find("`" + flag), std::string::npos) << flag << " is not in README.md";
  }
}

}  // namespace
}  // namespace vexo::sim
