// The save confirmation and the last-modified popup in a session on the demo board, with the
// real engine and keys: what the list shows, what Ok writes to "BiosEventLog" (byte-exact, the
// clock set first), a refused save, and the popup of the saved lines.
#include <uefi/SimpleText.h>

#include <memory>

#include "DialogSession.h"
#include "RefusedVariableWrites.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/savechanges/EventLog.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

using board::setup::CasLatency;
using board::setup::Tras;
using board::setup::Trcdrd;

const std::string kNoChanges = "You have not made any changes to the BIOS settings.";
const std::string kTrasLine = "DRAM RAS# ACT Time [Auto]->[14]";
const std::string kCasLine = "DRAM CAS# Latency [Auto]->[16]";

class SaveChanges : public DialogSession {
 protected:
  // Clicks the middle of the popup's Ok (498) or Cancel (638) button.
  void ClickSaveOk() { Click(563, 611); }
  void ClickSaveCancel() { Click(703, 611); }

  void SetClock() {
    EFI_TIME t{};
    t.Year = 2025;
    t.Month = 3;
    t.Day = 7;
    t.Hour = 14;
    t.Minute = 5;
    t.Second = 9;
    ASSERT_EQ(rt()->SetTime(&t), EFI_SUCCESS);
  }

  // "BiosEventLog" as stored, or nullopt-like empty with found false.
  std::u16string StoredLog(bool *found, UINT32 *attributes = nullptr) {
    std::vector<UINT8> bytes(64 * 1024);
    UINTN size = bytes.size();
    EFI_GUID guid = kEventLogGuid;
    *found = rt()->GetVariable(const_cast<CHAR16 *>(kEventLogName), &guid, attributes, &size, bytes.data()) == EFI_SUCCESS;
    if (!*found) return {};
    return std::u16string(reinterpret_cast<const char16_t *>(bytes.data()), size / 2);
  }

  void WriteLog(const std::u16string &content) {
    EFI_GUID guid = kEventLogGuid;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(kEventLogName), &guid, kEventLogAttributes,
                                content.size() * 2, const_cast<char16_t *>(content.data())),
              EFI_SUCCESS);
  }

  // Runs the steps; TRUE when the session ended with a reset.
  bool RunSession(const Steps &steps) {
    bool reset = false;
    try {
      EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
    } catch (const host::PlatformReset &) {
      reset = true;
    }
    AfterEachPass({});
    return reset;
  }
};

// Cancel, another change and F10 again list both; Ok writes the stamp and both lines in page
// order, saves and resets.
TEST_F(SaveChanges, ReopenedAfterCancelListsBothAndOkWritesTheLog) {
  bool firstListed = false, backOnPage = false, bothListed = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        SetWorking(Tras, 14);
        Key(SCAN_F10);
      }},
      Idle(3),
      {[&] {
        firstListed = Shows("Save & reset") && Shows("Save configuration and reset?") && Shows(kTrasLine) &&
                      !Shows(kCasLine);
        ClickSaveCancel();
      }},
      Idle(3),
      {[&] {
        backOnPage = gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage;
        SetWorking(CasLatency, 16);
        SetClock();
        Key(SCAN_F10);
      }},
      Idle(3),
      {[&] {
        bothListed = Shows(kTrasLine) && Shows(kCasLine);
        Key(0, CHAR_CARRIAGE_RETURN);  // Ok has the focus
      }},
      Idle(6),
  });
  EXPECT_TRUE(RunSession(steps));
  EXPECT_TRUE(firstListed) << Dump();
  EXPECT_TRUE(backOnPage);
  EXPECT_TRUE(bothListed);
  bool found = false;
  UINT32 attributes = 0;
  const std::u16string log = StoredLog(&found, &attributes);
  ASSERT_TRUE(found);
  EXPECT_EQ(attributes, kEventLogAttributes);
  const std::u16string expected = u"[2025/03/07 14:05:09]" + std::u16string(1, 0) + u"DRAM CAS# Latency [Auto]->[16]" +
                                  std::u16string(1, 0) + u"DRAM RAS# ACT Time [Auto]->[14]" + std::u16string(1, 0);
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Stored(Tras), 14);
  EXPECT_EQ(Stored(CasLatency), 16);
  EXPECT_TRUE(gToolkit.Session.ResetRequested);
}

// Nothing changed: the no-changes line; Ok leaves the earlier log as it was and still saves and
// resets.
TEST_F(SaveChanges, NothingChangedKeepsTheEarlierLog) {
  const std::u16string earlier = u"[2024/01/02 03:04:05]" + std::u16string(1, 0) + u"Old [a]->[b]" + std::u16string(1, 0);
  WriteLog(earlier);
  bool listed = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Key(SCAN_F10);
      }},
      Idle(3),
      {[&] {
        listed = Shows(kNoChanges);
        ClickSaveOk();
      }},
      Idle(6),
  });
  EXPECT_TRUE(RunSession(steps));
  EXPECT_TRUE(listed) << Dump();
  bool found = false;
  EXPECT_EQ(StoredLog(&found), earlier);
}

// A save the board's no-submit check refuses (tRAS shorter than tRCD) or the store refuses:
// setup stays open on its page, nothing is logged, no reset.
class RefusedCommit : public SaveChanges, public ::testing::WithParamInterface<bool> {};

TEST_P(RefusedCommit, KeepsSetupOpenWithNothingLogged) {
  const bool refuseWrite = GetParam();
  std::unique_ptr<RefusedVariableWrites> refused;
  if (refuseWrite) refused = std::make_unique<RefusedVariableWrites>(rt(), u"Setup", RefusedVariableWrites::Refuse::Everything);
  bool refusalShown = false, stillRunning = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        if (!refuseWrite) SetWorking(Trcdrd, 16);
        SetWorking(Tras, 14);
        Key(SCAN_F10);
      }},
      Idle(3),
      {[&] { ClickSaveOk(); }},
      Idle(6),
      {[&] {
        // The one-button box over the page.
        refusalShown = gToolkit.Pages.ModalDialogRunning && gToolkit.Pages.ShownRoot == MessageBoxRoot();
        Key(0, CHAR_CARRIAGE_RETURN);
      }},
      Idle(6),
      {[&] { stillRunning = gToolkit.Session.Running && gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage; }},
  });
  EXPECT_FALSE(RunSession(steps));
  refused.reset();
  EXPECT_TRUE(refusalShown) << Dump();
  EXPECT_TRUE(stillRunning);
  EXPECT_FALSE(gToolkit.Session.ResetRequested);
  bool found = true;
  StoredLog(&found);
  EXPECT_FALSE(found);
  EXPECT_EQ(Stored(Tras), 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, RefusedCommit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "ByTheStore" : "ByANoSubmitCheck"; });

// The last-modified popup lists the stored lines, the stamp first; an absent log, an empty one
// and a last line without its terminator are read within the variable.
struct LogCase {
  const char *name;
  bool write;
  std::u16string content;
  std::vector<std::string> shown;
};

class LastModified : public SaveChanges, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LastModified, ListsTheStoredLines) {
  const LogCase &c = GetParam();
  if (c.write) WriteLog(c.content);
  bool listed = true, cancelled = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        ShowLastModifiedPopup();
      }},
      Idle(3),
      {[&] {
        listed = Shows("Last modified") && Shows("Show the items that you last modified and saved.");
        for (const std::string &line : c.shown) listed = listed && Shows(line);
        Key(SCAN_ESC);
      }},
      Idle(3),
      {[&] { cancelled = gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage; }},
  });
  EXPECT_FALSE(RunSession(steps));
  EXPECT_TRUE(listed) << Dump();
  EXPECT_TRUE(cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LastModified,
    ::testing::Values(
        LogCase{"Absent", false, u"", {kNoChanges}},
        LogCase{"Stored", true, u"[2025/03/07 14:05:09]" + std::u16string(1, 0) + u"A [1]->[2]" + std::u16string(1, 0),
                {"[2025/03/07 14:05:09]", "A [1]->[2]"}},
        LogCase{"LastLineUnterminated", true, u"[2025/03/07 14:05:09]" + std::u16string(1, 0) + u"B [x]->[y]",
                {"[2025/03/07 14:05:09]", "B [x]->[y]"}}),
    [](const ::testing::TestParamInfo<LogCase> &p) { return std::string(p.param.name); });

}  // namespace
