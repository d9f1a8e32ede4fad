// The settings-profile page on the 1024 x 768 grid, in the update utility's look: a title band
// with the description, the firmware's panel, the path line, the drive and folder lists, the
// help panel and Exit.
#include "update/profile/UserProfileLayout.h"

#include <iterator>

#include "update/browser/PageListRoutines.h"
#include "update/profile/UserProfilePage.h"

namespace vexo::update {
namespace {

namespace palette = toolkit::palette;
using namespace browser;
using toolkit::LayoutRecord;
using toolkit::StyleRow;

// The second value of a row is the key of its parent: the two lists sit in containers 0xAB00D and
// 0xAB00E, the help texts in 0xAB011 and the button in 0xAB015. Each parent stands above its
// children.
constexpr LayoutRecord kUserProfileLayoutTable[] = {
    Row(0xAB000, 0, kContainer, 0, 0, PageKeyEvent<OnProfilePageKey>),
    Row(0xAB001, 0xAB000, kImage),
    Row(0xAB003, 0xAB000, kImage),
    Row(0xAB004, 0xAB000, kImage),
    Row(0xAB002, 0xAB000, kLabel, 644, kText),
    Row(0xAB005, 0xAB000, kImage),
    Row(0xAB006, 0xAB000, kLabel, 664, kText),
    Row(0xAB007, 0xAB000, kLabel, 666, kText),
    Row(0xAB008, 0xAB000, kLabel, 668, kText),
    Row(0xAB009, 0xAB000, kLabel, 670, kText),
    Row(0xAB00A, 0xAB000, kLabel, 663, kText),
    Row(0xAB00B, 0xAB000, kLabel, 658, kText),
    Row(0xAB00C, 0xAB000, kLabel, 659, kText),
    Row(0xAB00D, 0xAB000, kContainer),
    Row(0xAB00E, 0xAB000, kContainer),
    Row(0xAB00F, 0xAB00D, kList, 0, kIndex),
    Row(0xAB010, 0xAB00E, kList, 0, kIndex),
    Row(0xAB011, 0xAB000, kContainer),
    Row(0xAB012, 0xAB011, kImage),
    Row(0xAB013, 0xAB011, kLabel, 660, kText),
    Row(0xAB014, 0xAB011, kLabel, 657, kText),
    Row(0xAB015, 0xAB000, kContainer),
    Row(0xAB016, 0xAB015, kButton, 661, kText, OnProfileExitButtonEvent),
};
// The table's length comes from its rows, so adding or removing one stops the build until
// kUserProfileRows follows.
static_assert(std::size(kUserProfileLayoutTable) == kUserProfileRows);

// The root, the labels, the lists and the button each have a rule; the images and the inner
// containers have none. A new label, list or button row needs its entry here as well.
constexpr pages::OwnKeyRule kUserProfileRules[] = {
    {0xAB000, kRootSubKind, FALSE, TRUE, TRUE},
    LabelRule(0xAB002), LabelRule(0xAB006), LabelRule(0xAB007), LabelRule(0xAB008), LabelRule(0xAB009),
    LabelRule(0xAB00A), LabelRule(0xAB00B), LabelRule(0xAB00C), ListRule(0xAB00F), ListRule(0xAB010),
    LabelRule(0xAB013), LabelRule(0xAB014), ButtonRule(0xAB016),
};

// Positions count from the parent's corner: 0xAB013 at 15, 6 inside the area at 30, 596 lands at
// 45, 602 on the page. The columns share a right edge at 994, which is 30 + 964, 300 + 694 and 864
// + 130, so a change to one width affects the others. kStyleTableEnd closes the table, and new
// rows go above it.
constexpr StyleRow kUserProfileStyleTable[] = {
    VEXO_BROWSER_AREA(0xAB000, 0, 0, 1024, 768),
    VEXO_BROWSER_FILL(0xAB001, 0, 0, 1024, 768, palette::kGround),
    VEXO_BROWSER_FILL(0xAB003, 0, 56, 1024, 4, palette::kAccentMagenta),
    VEXO_BROWSER_FILL(0xAB004, 0, 0, 1024, 56, palette::kPanel),
    VEXO_BROWSER_LABEL(0xAB002, 30, 18, 964, 16, palette::kText),
    VEXO_BROWSER_FILL(0xAB005, 30, 76, 964, 112, palette::kPanel),
    VEXO_BROWSER_LABEL(0xAB006, 45, 84, 600, 16, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB007, 45, 112, 600, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB008, 45, 136, 600, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB009, 45, 160, 600, 14, palette::kText),
    VEXO_BROWSER_LABEL(0xAB00A, 30, 206, 964, 14, palette::kTextValue),
    VEXO_BROWSER_LABEL(0xAB00B, 30, 240, 250, 14, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB00C, 300, 240, 600, 14, palette::kAccentCyan),
    VEXO_BROWSER_AREA(0xAB00D, 30, 264, 250, 320),
    VEXO_BROWSER_AREA(0xAB00E, 300, 264, 694, 320),
    VEXO_BROWSER_LIST(0xAB00F, 250, 300),
    VEXO_BROWSER_LIST(0xAB010, 694, 300),
    VEXO_BROWSER_AREA(0xAB011, 30, 596, 964, 100),
    VEXO_BROWSER_FILL(0xAB012, 0, 0, 964, 100, palette::kPanel),
    VEXO_BROWSER_LABEL(0xAB013, 15, 6, 400, 16, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB014, 15, 32, 940, 13, palette::kTextValue),
    VEXO_BROWSER_AREA(0xAB015, 864, 708, 130, 40),
    VEXO_BROWSER_BUTTON(0xAB016, 0, 0, 130),
    toolkit::kStyleTableEnd,
};

}  // namespace

// Returning a reference to the array keeps the row count in the type, so a caller can size a copy
// from it.
const toolkit::LayoutRecord (&UserProfileLayoutTable())[kUserProfileRows] { return kUserProfileLayoutTable; }

// Only the rows come from the caller, who may pass the constant table or an adapted copy; the
// rules and styles are always the ones above. Both go by key, so a copy must keep the keys.
pages::StaticPageTable UserProfilePageTable(std::span<const toolkit::LayoutRecord> Rows) {
  return {Rows, kUserProfileRules, kRootSubKind, kUserProfileStyleTable, sizeof(toolkit::StaticItemRoutines)};
}

}  // namespace vexo::update
