// The update utility's pages on the 1024 x 768 grid: a navy ground with a title band, the
// running firmware's panel and the new file's panel side by side, the drive and folder lists,
// the help panel (where the status line and the progress bar show while writing) and Exit;
// the update-method page is a band over a veil with its two choices and Next.
#include "update/utility/FlashPageLayout.h"

#include <iterator>

#include "update/browser/BrowserPageRows.h"
#include "update/browser/PageListRoutines.h"
#include "update/utility/FlashUtilityPages.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/PageListBinding.h"

namespace vexo::update {
namespace {

namespace palette = toolkit::palette;
using namespace browser;
using toolkit::Code;
using toolkit::LayoutRecord;
using toolkit::StyleEnd;
using toolkit::StyleRow;

constexpr LayoutRecord kFlashPageLayoutTable[] = {
    Row(0xAB000, 0, kContainer, 0, 0, PageKeyEvent<OnFlashPageKey>),
    Row(0xAB001, 0xAB000, kImage),
    Row(0xAB002, 0xAB000, kImage),
    Row(0xAB003, 0xAB000, kImage),
    Row(0xAB004, 0xAB000, kLabel, 569, kText),
    Row(0xAB005, 0xAB000, kImage),
    Row(0xAB006, 0xAB000, kLabel, 570, kText),
    Row(0xAB007, 0xAB000, kLabel, 577, kText),
    Row(0xAB008, 0xAB000, kLabel, 579, kText),
    Row(0xAB009, 0xAB000, kLabel, 581, kText),
    Row(0xAB00A, 0xAB000, kLabel, 572, kText),
    Row(0xAB00B, 0xAB000, kLabel, 573, kText),
    Row(0xAB00C, 0xAB000, kLabel, 574, kText),
    Row(0xAB00D, 0xAB000, kContainer),
    Row(0xAB00E, 0xAB00D, kButton, 597, kText, OnInternetButtonEvent),
    Row(0xAB00F, 0xAB000, kSeparator),
    Row(0xAB010, 0xAB000, kContainer),
    Row(0xAB011, 0xAB010, kImage),
    Row(0xAB012, 0xAB010, kLabel, 635, kText),
    Row(0xAB013, 0xAB000, kContainer),
    Row(0xAB014, 0xAB000, kContainer),
    Row(0xAB015, 0xAB013, kList, 0, kIndex),
    Row(0xAB016, 0xAB014, kList, 0, kIndex),
    Row(0xAB017, 0xAB000, kContainer),
    Row(0xAB018, 0xAB017, kImage),
    Row(0xAB019, 0xAB017, kLabel, 575, kText),
    Row(0xAB01A, 0xAB017, kLabel, 583, kText),
    Row(0xAB01B, 0xAB017, kLabel, 585, kText),
    Row(0xAB01C, 0xAB017, kLabel, 586, kText),
    Row(0xAB01D, 0xAB000, kContainer),
    Row(0xAB01E, 0xAB01D, kImage),
    Row(0xAB01F, 0xAB01D, kLabel, 587, kText),
    Row(0xAB020, 0xAB01D, kLabel, 589, kText),
    Row(0xAB021, 0xAB000, kLabel, 565, kText),
    Row(0xAB022, 0xAB000, kBar, 0, kSigned64),
    Row(0xAB023, 0xAB000, kContainer),
    Row(0xAB024, 0xAB023, kButton, 568, kText, OnFlashExitButtonEvent),
};
// The ids run from 0xAB000 to 0xAB024 without a gap, which makes 37 rows. Adding or removing a row
// means changing kFlashPageRows as well.
static_assert(std::size(kFlashPageLayoutTable) == kFlashPageRows);

constexpr LayoutRecord kUpdateMethodLayoutTable[] = {
    Row(0xAB025, 0, Code(WidgetKind::RefreshPageContainer)),
    Row(0xAB027, 0xAB025, kImage),
    Row(0xAB028, 0xAB025, kContainer),
    Row(0xAB029, 0xAB028, kLabel, 593, kText),
    Row(0xAB02A, 0xAB028, kLabel, 594, kText),
    Row(0xAB02B, 0xAB028, kSeparator),
    Row(0xAB02C, 0xAB028, kContainer),
    Row(0xAB02D, 0xAB02C, kButton, 595, kText, OnStorageMethodButtonEvent),
    Row(0xAB02E, 0xAB02C, kImage),
    Row(0xAB02F, 0xAB02C, kButton, 596, kText, OnInternetMethodButtonEvent),
    Row(0xAB030, 0xAB028, kButton, 631, kText, OnMethodNextButtonEvent),
};
// 11 rows: the ids run from 0xAB025 to 0xAB030, and 0xAB026 is not used.
static_assert(std::size(kUpdateMethodLayoutTable) == kUpdateMethodRows);

// The root, labels, buttons, lists and the bar have a rule; plain containers, images and
// separators have none. A new row of a ruled kind needs its line here too.
constexpr pages::OwnKeyRule kFlashPageRules[] = {
    {0xAB000, kRootSubKind, FALSE, TRUE, TRUE},
    LabelRule(0xAB004), LabelRule(0xAB006), LabelRule(0xAB007), LabelRule(0xAB008), LabelRule(0xAB009),
    LabelRule(0xAB00A), LabelRule(0xAB00B), LabelRule(0xAB00C), ButtonRule(0xAB00E), LabelRule(0xAB012),
    ListRule(0xAB015), ListRule(0xAB016), LabelRule(0xAB019), LabelRule(0xAB01A), LabelRule(0xAB01B),
    LabelRule(0xAB01C), LabelRule(0xAB01F), LabelRule(0xAB020), LabelRule(0xAB021),
    {0xAB022, kBarSubKind, FALSE, FALSE},
    ButtonRule(0xAB024),
};

// The root's sub-kind is 0, the same value UpdateMethodPageTable passes for the page; the flash
// page uses kRootSubKind in both places.
constexpr pages::OwnKeyRule kUpdateMethodRules[] = {
    {0xAB025, 0, FALSE, FALSE},
    LabelRule(0xAB029), LabelRule(0xAB02A), ButtonRule(0xAB02D), ButtonRule(0xAB02F), ButtonRule(0xAB030),
};


// Numbers are left, top, width and height, counted from the parent's corner. The new file's panel
// 0xAB017 starts at 524, 76, so its title at 15, 8 lands at 539, 84, level with the running
// firmware's title at 45, 84. The right-hand parts end at 994, which leaves 30 on either side: 524
// + 470, 300 + 694, 864 + 130. The help panel covers 616 to 692, and the status line at 626 and
// the bar from 656 to 678 fall inside it, so showing them together with the panel would overlap
// its text.
constexpr StyleRow kFlashPageStyleTable[] = {
    VEXO_BROWSER_AREA(0xAB000, 0, 0, 1024, 768),
    VEXO_BROWSER_FILL(0xAB001, 0, 0, 1024, 768, palette::kGround),
    VEXO_BROWSER_FILL(0xAB002, 0, 56, 1024, 4, palette::kAccentMagenta),
    VEXO_BROWSER_FILL(0xAB003, 0, 0, 1024, 56, palette::kPanel),
    VEXO_BROWSER_LABEL(0xAB004, 30, 16, 700, 22, palette::kText),
    VEXO_BROWSER_FILL(0xAB005, 30, 76, 470, 126, palette::kPanel),
    VEXO_BROWSER_LABEL(0xAB006, 45, 84, 440, 16, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB007, 45, 112, 440, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB008, 45, 138, 440, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB009, 45, 164, 440, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB00A, 30, 218, 964, 14, palette::kTextValue),
    VEXO_BROWSER_LABEL(0xAB00B, 30, 282, 250, 14, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB00C, 300, 282, 600, 14, palette::kAccentCyan),
    VEXO_BROWSER_AREA(0xAB00D, 794, 242, 200, 36),
    VEXO_BROWSER_BUTTON(0xAB00E, 0, 0, 200),
    VEXO_BROWSER_SEPARATOR(0xAB00F, 30, 208, 964),
    VEXO_BROWSER_AREA(0xAB010, 30, 244, 400, 30),
    VEXO_BROWSER_FILL(0xAB011, 0, 4, 6, 22, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB012, 14, 6, 380, 16, palette::kText),
    VEXO_BROWSER_AREA(0xAB013, 30, 306, 250, 300),
    VEXO_BROWSER_AREA(0xAB014, 300, 306, 694, 300),
    VEXO_BROWSER_LIST(0xAB015, 250, 290),
    VEXO_BROWSER_LIST(0xAB016, 694, 290),
    VEXO_BROWSER_AREA(0xAB017, 524, 76, 470, 126),
    VEXO_BROWSER_FILL(0xAB018, 0, 0, 470, 126, palette::kPanel),
    VEXO_BROWSER_LABEL(0xAB019, 15, 8, 440, 16, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB01A, 15, 36, 440, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB01B, 15, 62, 440, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB01C, 15, 88, 440, 14, palette::kText),
    VEXO_BROWSER_AREA(0xAB01D, 30, 616, 964, 76),
    VEXO_BROWSER_FILL(0xAB01E, 0, 0, 964, 76, palette::kPanel),
    VEXO_BROWSER_LABEL(0xAB01F, 15, 6, 400, 16, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB020, 15, 36, 940, 13, palette::kTextValue),
    VEXO_BROWSER_LABEL(0xAB021, 30, 626, 600, 16, palette::kText),
    VEXO_BROWSER_BOX(0xAB022, 30, 656, 964, 22), StyleEnd(StyleOf(0xAB022)),
    VEXO_BROWSER_AREA(0xAB023, 864, 708, 130, 40),
    VEXO_BROWSER_BUTTON(0xAB024, 0, 0, 130),
    toolkit::kStyleTableEnd,
};

// The band is 300 high and starts at 234, which centres it: (768 - 300) / 2 = 234. Its content is
// 600 wide and starts at (1024 - 600) / 2 = 212. Next ends at the same right edge, 682 + 130 =
// 812. The choices cover 0 to 260 and 300 to 560 of their container, with the dividing line at
// 280. A change of one width has to be carried through these sums.
constexpr StyleRow kUpdateMethodStyleTable[] = {
    VEXO_BROWSER_AREA(0xAB025, 0, 0, 1024, 768),
    VEXO_DIALOG_VEIL(StyleOf(0xAB027)),
    VEXO_DIALOG_BAND(StyleOf(0xAB028), 234, 300),
    VEXO_BROWSER_LABEL(0xAB029, 212, 16, 600, 20, palette::kText),
    VEXO_BROWSER_LABEL(0xAB02A, 212, 54, 600, 14, palette::kTextValue),
    VEXO_BROWSER_SEPARATOR(0xAB02B, 212, 84, 600),
    VEXO_BROWSER_AREA(0xAB02C, 212, 110, 600, 50),
    VEXO_BROWSER_BUTTON(0xAB02D, 0, 0, 260),
    VEXO_BROWSER_FILL(0xAB02E, 280, 4, 2, 27, palette::kTextMuted),
    VEXO_BROWSER_BUTTON(0xAB02F, 300, 0, 260),
    VEXO_BROWSER_BUTTON(0xAB030, 682, 230, 130),
    toolkit::kStyleTableEnd,
};

}  // namespace

// Returned as a reference to an array, so the row count stays part of the type and a caller can
// copy exactly kFlashPageRows records.
const toolkit::LayoutRecord (&FlashPageLayoutTable())[kFlashPageRows] { return kFlashPageLayoutTable; }
const toolkit::LayoutRecord (&UpdateMethodLayoutTable())[kUpdateMethodRows] { return kUpdateMethodLayoutTable; }

// The caller supplies the rows, so it can pass an edited copy of the table with rows left out.
// Rules and styles are those of the full table, so an added row would have to bring its id into
// both.
pages::StaticPageTable FlashPageTable(std::span<const toolkit::LayoutRecord> Rows) {
  return {Rows, kFlashPageRules, kRootSubKind, kFlashPageStyleTable, sizeof(toolkit::StaticItemRoutines)};
}

// Takes no rows, because this page is built from its whole table. The 0 is the root's sub-kind and
// has to agree with the first rule.
pages::StaticPageTable UpdateMethodPageTable() {
  return {kUpdateMethodLayoutTable, kUpdateMethodRules, 0, kUpdateMethodStyleTable,
          sizeof(toolkit::StaticItemRoutines)};
}

}  // namespace vexo::update
