// The update utility and the settings profiles as a user reaches them: from the Save & Exit tab
// with the keys, the update file on the USB stick flashed and the new version shown after the
// reset, and a profile saved with F2 and loaded back.
#include <filesystem>

#include "BoardSessionFixture.h"

namespace vexo::sim {
namespace {

std::string FailureText(const SessionResult &r) { return r.failures.empty() ? "" : r.failures[0]; }

// Setup entered from the boot screen, the Save & Exit tab walked to with Right, and the tab's
// rows entered with Enter; Down moves from the first row.
std::string ToExitRow(int downs) {
  std::string s = "+500ms key Del\n+3s key Right\n";
  for (int i = 0; i < 5; ++i) s += "+700ms key Right\n";
  s += "+1s key Enter\n";
  for (int i = 0; i < downs; ++i) s += "+300ms key Down\n";
  return s;
}
// Del pressed every half second from before the reset until the boot screen after it has
// taken it (the message box does nothing with it).
std::string DelThroughTheReset() {
  std::string s = "+3500ms key Del\n";
  for (int i = 0; i < 7; ++i) s += "+500ms key Del\n";
  return s + "+1s wait\n";
}
constexpr int kUserProfileRow = 3;
constexpr int kGlimFlashRow = 4;

class UpdateSession : public BoardSession {
 protected:
  std::filesystem::path Stick() const { return options.usbDirs.front(); }
};

TEST_F(UpdateSession, TheUtilityFlashesTheSticksFileAndShowsTheNewVersionAfterTheReset) {
  std::filesystem::copy_file(VEXO_BOARD_SAMPLE_UPDATE, Stick() / "Q770V410.CAP");
  const std::string open = ToExitRow(kGlimFlashRow) + "+300ms key Enter\n";
  SessionResult r = Run("wait\n" + open +
                        "+3s expect-text \"Date: 08/24/2018\"\n"
                        // The method page: the storage button armed, then pressed.
                        "key Enter\n+1s key Enter\n"
                        "+2s expect-text \"Q770V410.CAP\"\n"
                        "mouse 600 317 click\n"
                        "+2s expect-text \"Do you want to read this file?\"\nkey Enter\n"
                        "+3s expect-text \"Do you really want to update BIOS?\"\nkey Enter\n"
                        "+300ms expect-text \"Processing...\"\n"
                        "+4s expect-text \"Update successfully! System will be reset!\"\n" +
                        DelThroughTheReset() + open + "+3s expect-text \"Date: 11/02/2026\"\nquit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_EQ(r.boots, 2);
  std::string shown;
  for (const std::string &line : r.graphicalText) shown += line + "\n";
  EXPECT_NE(shown.find("0410"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("08/24/2018"), std::string::npos) << shown;
}

TEST_F(UpdateSession, AProfileSavedWithF2LoadsBack) {
  SessionResult r = Run("wait\n" + ToExitRow(kUserProfileRow) +
                        "+300ms key Enter\n"
                        "+3s expect-text \"[F2] Save as a new *.CMO file\"\n"
                        "key F2\n+1s expect-text \"Save as a new file to the USB drive?\"\n"
                        "type \"A\"\n+300ms key Enter\n+2s key Enter\n"
                        "+1s expect-text \"A.CMO\"\n"
                        "mouse 560 275 click\n"
                        "+2s expect-text \"Do you want to load the BIOS settings?\"\nkey Enter\n"
                        "+2s expect-text \"BIOS settings loaded successfully!\"\nquit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_TRUE(std::filesystem::exists(Stick() / "A.CMO"));
}

}  // namespace
}  // namespace vexo::sim
