// The update index parse over texts as servers write them: the newest of several releases, a
// tie, slash and backslash paths, dates, more records than the array holds, and texts whose
// records are cut or malformed, none of which may leave a result without a name.
#include "PlatformFixture.h"

#include "engine/core/EngineGlobals.h"
#include "update/net/UpdateIndex.h"

#include <string>

namespace vexo::test {
namespace {

// Fixture whose tests share one record array, owned by records_. Parse frees the previous array
// before AnalyzeIdx stores a new one, and TearDown frees the last before the driver state and
// platform go away. SetUp sets gBS and gST only after ResetDriverState, so the reset cannot undo
// them.
class UpdateIndexTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetDriverState();
    gBS = bs();
    gST = st();
  }
  void TearDown() override {
    ReleaseIndexEntries(&records_);
    ResetDriverState();
    PlatformFixture::TearDown();
  }
  // The reference points into records_, so it holds only until the next Parse or TearDown. The
  // first call releases a null array.
  const UpdateIndexEntry &Parse(const std::string &text) {
    ReleaseIndexEntries(&records_);
    // An exact-size copy without a NUL, as the body arrives.
    std::unique_ptr<CHAR8[]> body(new CHAR8[text.size() + 1]);
    memcpy(body.get(), text.data(), text.size());
    EXPECT_EQ(AnalyzeIdx(nullptr, body.get(), text.size(), &records_), EFI_SUCCESS);
    return records_[0];
  }
  // A null string becomes "(none)", because constructing a u16string from null is undefined; a
  // missing name also stays distinct from an empty one.
  static std::u16string Text(const CHAR16 *s) { return s == nullptr ? u"(none)" : std::u16string(s); }
  UpdateIndexEntry *records_ = nullptr;
};

// The line end follows all three fields, so passing "" runs the whole record together on one line.
std::string Record(int version, const std::string &date, const std::string &path, const char *end = "\r\n") {
  return "<version> " + std::to_string(version) + end + "<release-date> " + date + end + "<path> " + path + end;
}

// A lone malformed record must give the same result as an empty text: version 315 and null
// strings. In the last case 999 beats 407, but its date "1/1" lacks the second slash, so a version
// may not win before its whole record is accepted.
TEST_F(UpdateIndexTest, TheNewestReleaseIsEntryZero) {
  struct Case {
    const char *what;
    std::string text;
    UINT64 version;
    const char16_t *folder, *name;
  } cases[] = {
      {"407, 409, 405",
       Record(407, "01/01/2018", "\\pub\\bios\\K1-0407.zip") + Record(409, "24/08/2018", "\\pub\\bios\\K1-0409.zip") +
           Record(405, "01/01/2017", "\\pub\\bios\\K1-0405.zip"),
       409, u"\\pub\\bios", u"K1-0409.zip"},
      {"a tie keeps the first",
       Record(409, "01/01/2018", "\\a\\first.zip") + Record(409, "02/01/2018", "\\b\\second.zip"), 409, u"\\a",
       u"first.zip"},
      {"slashes", Record(410, "01/01/2026", "/pub/VEXO/K1-0410.zip"), 410, u"/pub/VEXO", u"K1-0410.zip"},
      {"LF-only keeps the last character", Record(410, "01/01/2026", "/pub/K1-0410.zip", "\n"), 410, u"/pub",
       u"K1-0410.zip"},
      {"empty", "", 315, u"(none)", u"(none)"},
      {"no path separator", Record(410, "01/01/2026", "K1-0410.zip"), 315, u"(none)", u"(none)"},
      {"path without a line end", Record(410, "01/01/2026", "\\pub\\x.zip", "") , 315, u"(none)", u"(none)"},
      {"date without its slashes", Record(410, "01-01-2026", "\\pub\\x.zip"), 315, u"(none)", u"(none)"},
      {"folder but no name", Record(410, "01/01/2026", "\\pub\\"), 315, u"(none)", u"(none)"},
      {"a malformed second record leaves the first",
       Record(407, "01/01/2018", "\\pub\\a.zip") + "<version> 999\r\n<release-date> 1/1\r\n<path> \\x\\y.zip\r\n", 407,
       u"\\pub", u"a.zip"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const UpdateIndexEntry &result = Parse(c.text);
    EXPECT_EQ(result.Version, c.version);
    EXPECT_EQ(Text(result.ROMPath), c.folder);
    EXPECT_EQ(Text(result.Name), c.name);
  }
}

// Versions run from 400 to 424, and the twenty that are read end at 419. Entries 0 and 19 both
// hold 419, so the newest is repeated at the front, not swapped with what was there.
TEST_F(UpdateIndexTest, DatesAndTheTwentyRecordArray) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += Record(400 + i, "24/08/2018", "\\pub\\K1-" + std::to_string(400 + i) + ".zip");
  HttpSession *none = nullptr;
  ReleaseIndexEntries(&records_);
  EXPECT_EQ(AnalyzeIdx(none, text.data(), text.size(), &records_), EFI_SUCCESS);
  EXPECT_EQ(records_[0].Version, 419u);  // the 21st record on is not read
  EXPECT_EQ(Text(records_[0].Name), u"K1-419.zip");
  // The date reads day first, and 2018 is kept as 18.
  EXPECT_EQ(records_[0].Day, 24);
  EXPECT_EQ(records_[0].Month, 8);
  EXPECT_EQ(records_[0].Year, 18);
  EXPECT_EQ(records_[19].Version, 419u);
}

}  // namespace
}  // namespace vexo::test
