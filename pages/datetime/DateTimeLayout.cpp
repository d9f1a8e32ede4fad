/*
 * Describes the dialog as constant data: records that place each node under a parent, rules that
 * give nodes their sub-kind and flags, and style blocks that give position, size and look. The own
 * key ties the three together, so a node's record, rule and style block must carry the same key.
 * The row containers and the two image boxes have no rule. DateTimePageTable hands the whole set
 * to the page builder by reference, and the routines named in the records take over once the page
 * is shown.
 */
#include "pages/datetime/DateTimeLayout.h"

#include <iterator>

#include "pages/datetime/DateTimeDialog.h"
#include "pages/dialogs/DialogStyleRows.h"
#include "pages/savechanges/SaveChangesPage.h"
#include "toolkit/nodes/NodeCodes.h"

namespace vexo::pages {
namespace {

namespace palette = toolkit::palette;
using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleGuid;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

// Every text label shares one sub-kind and both buttons share another, so those nodes are told
// apart by own key.
constexpr UINT32 kRootSubKind = 0x10100, kTextSubKind = 0x10013, kButtonSubKind = 0x10015;
// The fields count up from here in the order of kDateTimeFieldKeys, not in screen order: the day
// is third, so 0xA00D gets 0x10020 + 2 = 0x10022.
constexpr UINT32 kYearSubKind = 0x10020;  // then month, day, hour, minute, second

// The display format goes into the rules and the value kind of the same name into the records;
// they come from different enums and are not interchangeable.
constexpr UINT32 kSigned16 = Code(toolkit::DisplayFormat::Signed16);
constexpr UINT32 kText = Code(ValueKind::Text), kNumber = Code(ValueKind::Signed16);
constexpr UINT32 kLabel = Code(WidgetKind::TextLabel), kField = Code(WidgetKind::EditBox);
constexpr UINT32 kPage = Code(WidgetKind::PageContainer), kImage = Code(WidgetKind::ImageBox);

// Each row's children take the keys between its own key and the next row's, for example 0xA006 to
// 0xA00E under the date row, which keeps the keys unique across the page.
constexpr UINT32 kRoot = kDateTimeRootKey, kDateRow = 0xA005, kTimeRow = 0xA00F, kButtons = 0xA018;

// A record's fifth column names its parent and the last two repeat its own key. The date fields
// stand in screen order, month, day, year, although the year has the lowest key. Both date
// separators share string 515 and both time separators share 516.
constexpr LayoutRecord kDateTimeLayoutTable[] = {
    {OnDateTimeTick, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kRoot, kRoot},
    {nullptr, 0, 0, kImage, kRoot, 0xA001, 0xA001},  // veil
    {nullptr, 0, 0, kImage, kRoot, 0xA002, 0xA002},  // band
    {nullptr, 507, kText, kLabel, kRoot, 0xA003, 0xA003},
    {nullptr, 508, kText, kLabel, kRoot, 0xA004, 0xA004},
    {nullptr, 0, 0, kPage, kRoot, kDateRow, kDateRow},
    {nullptr, 510, kText, kLabel, kDateRow, 0xA009, 0xA009},
    {nullptr, 511, kText, kLabel, kDateRow, 0xA00C, 0xA00C},
    {nullptr, 509, kText, kLabel, kDateRow, 0xA006, 0xA006},
    {OnDateTimeField, 0, kNumber, kField, kDateRow, 0xA00A, 0xA00A},
    {OnDateTimeField, 0, kNumber, kField, kDateRow, 0xA00D, 0xA00D},
    {OnDateTimeField, 0, kNumber, kField, kDateRow, 0xA007, 0xA007},
    {nullptr, 515, kText, kLabel, kDateRow, 0xA00B, 0xA00B},
    {nullptr, 515, kText, kLabel, kDateRow, 0xA00E, 0xA00E},
    {nullptr, 0, 0, kPage, kRoot, kTimeRow, kTimeRow},
    {nullptr, 512, kText, kLabel, kTimeRow, 0xA010, 0xA010},
    {nullptr, 513, kText, kLabel, kTimeRow, 0xA013, 0xA013},
    {nullptr, 514, kText, kLabel, kTimeRow, 0xA016, 0xA016},
    {OnDateTimeField, 0, kNumber, kField, kTimeRow, 0xA011, 0xA011},
    {OnDateTimeField, 0, kNumber, kField, kTimeRow, 0xA014, 0xA014},
    {OnDateTimeField, 0, kNumber, kField, kTimeRow, 0xA017, 0xA017},
    {nullptr, 516, kText, kLabel, kTimeRow, 0xA012, 0xA012},
    {nullptr, 516, kText, kLabel, kTimeRow, 0xA015, 0xA015},
    {nullptr, 0, 0, kPage, kRoot, kButtons, kButtons},
    {SaveDateTime, 517, kText, Code(WidgetKind::Button), kButtons, kDateTimeSaveKey, kDateTimeSaveKey},
    {ReturnToCurrentPage, 518, kText, Code(WidgetKind::Button), kButtons, kDateTimeCancelKey, kDateTimeCancelKey},
};
// The root, two images, two texts, nine nodes for each of the two field rows and three for the
// buttons: 1 + 2 + 2 + 9 + 9 + 3 = 26. A node added or dropped has to change this count too.
static_assert(std::size(kDateTimeLayoutTable) == 26);

// The root's tick, the fields' edits and the buttons' activation reach their routines as
// notifications.
constexpr OwnKeyRule kDateTimeRules[] = {
    {kRoot, kRootSubKind, FALSE, TRUE, TRUE},
    {0xA003, kTextSubKind, TRUE, FALSE},
    {0xA004, kTextSubKind, TRUE, FALSE},
    {0xA006, kTextSubKind, TRUE, FALSE},
    {0xA009, kTextSubKind, TRUE, FALSE},
    {0xA00C, kTextSubKind, TRUE, FALSE},
    {0xA00B, kTextSubKind, TRUE, FALSE},
    {0xA00E, kTextSubKind, TRUE, FALSE},
    {0xA010, kTextSubKind, TRUE, FALSE},
    {0xA013, kTextSubKind, TRUE, FALSE},
    {0xA016, kTextSubKind, TRUE, FALSE},
    {0xA012, kTextSubKind, TRUE, FALSE},
    {0xA015, kTextSubKind, TRUE, FALSE},
    {0xA007, kYearSubKind, FALSE, TRUE, TRUE, kSigned16},
    {0xA00A, kYearSubKind + 1, FALSE, TRUE, TRUE, kSigned16},
    {0xA00D, kYearSubKind + 2, FALSE, TRUE, TRUE, kSigned16},
    {0xA011, kYearSubKind + 3, FALSE, TRUE, TRUE, kSigned16},
    {0xA014, kYearSubKind + 4, FALSE, TRUE, TRUE, kSigned16},
    {0xA017, kYearSubKind + 5, FALSE, TRUE, TRUE, kSigned16},
    {kDateTimeSaveKey, kButtonSubKind, TRUE, TRUE, TRUE},
    {kDateTimeCancelKey, kButtonSubKind, TRUE, TRUE, TRUE},
};

// A field's caption above it, a 70 x 46 field and a separator between two fields.
#define VEXO_CAPTION(Style, X) VEXO_DIALOG_LABEL(Style, X, 17, 70, 10, palette::kTextValue)
// Fields 70 wide start 92 apart, which leaves a gap of 22: the first ends at 370 + 70 = 440, the
// next begins at 462, and the separator starts at 444.
#define VEXO_SEPARATOR(Style, X) VEXO_DIALOG_LABEL(Style, X, 44, 22, 18, palette::kText)
// At y 34 and 46 high, a field ends at 80, exactly the height VEXO_ROW gives its row. The macro
// closes its own style block, so one use is one complete block.
#define VEXO_FIELD(Style, X)                                                                                \
  StyleValue(Style, 301, X), StyleValue(Style, 302, 34), StyleValue(Style, 303, 70), StyleValue(Style, 304, 46), \
      StyleValue(Style, 310, 18), StyleValue(Style, 305, palette::kText), StyleGuid(Style, 309, kDialogFont),     \
      StyleValue(Style, 1000, palette::kFieldBorder), StyleValue(Style, 1001, palette::kAccentCyan),             \
      StyleValue(Style, 1005, palette::kFieldFill), StyleValue(Style, 1006, palette::kFieldFill), StyleEnd(Style)
// A row begins at x 0 and spans the full width, so a child's x is also its screen x, while its y
// counts from the row's top.
#define VEXO_ROW(Style, Y)                                                                                  \
  StyleValue(Style, 301, 0), StyleValue(Style, 302, Y), StyleValue(Style, 303, 1024), StyleValue(Style, 304, 80), \
      StyleEnd(Style)

// The vertical positions depend on each other: the date row covers 306 to 386, where the time row
// starts, and the band from 216 to 567 encloses the buttons, which end at 512 + 10 + 35 = 557.
// Each key's rows close with an end row, and kStyleTableEnd has to stay last.
constexpr StyleRow kDateTimeStyleTable[] = {
    // The root ticks itself once a second (property 354 in 100-ms units).
    StyleValue(kRoot, 301, 0), StyleValue(kRoot, 302, 0), StyleValue(kRoot, 303, 1024), StyleValue(kRoot, 304, 786),
    StyleValue(kRoot, 354, 10), StyleEnd(kRoot),
    VEXO_DIALOG_VEIL(0xA001),
    VEXO_DIALOG_BAND(0xA002, 216, 351),
    VEXO_DIALOG_LABEL(0xA003, 254, 224, 512, 18, palette::kText),
    VEXO_DIALOG_LABEL(0xA004, 254, 251, 600, 14, palette::kTextValue),
    VEXO_ROW(kDateRow, 306),
    VEXO_CAPTION(0xA009, 370), VEXO_CAPTION(0xA00C, 462), VEXO_CAPTION(0xA006, 554),
    VEXO_FIELD(0xA00A, 370), VEXO_FIELD(0xA00D, 462), VEXO_FIELD(0xA007, 554),
    VEXO_SEPARATOR(0xA00B, 444), VEXO_SEPARATOR(0xA00E, 536),
    VEXO_ROW(kTimeRow, 386),
    VEXO_CAPTION(0xA010, 370), VEXO_CAPTION(0xA013, 462), VEXO_CAPTION(0xA016, 554),
    VEXO_FIELD(0xA011, 370), VEXO_FIELD(0xA014, 462), VEXO_FIELD(0xA017, 554),
    VEXO_SEPARATOR(0xA015, 536), VEXO_SEPARATOR(0xA012, 444),
    VEXO_ROW(kButtons, 512),
    VEXO_DIALOG_BUTTON(kDateTimeSaveKey, 493, 10),
    VEXO_DIALOG_BUTTON(kDateTimeCancelKey, 633, 10),
    toolkit::kStyleTableEnd,
};

#undef VEXO_CAPTION
#undef VEXO_SEPARATOR
#undef VEXO_FIELD
#undef VEXO_ROW

// The final member is the size of the routines block, not a count of table rows.
constexpr StaticPageTable kDateTimePage = {kDateTimeLayoutTable, kDateTimeRules, kRootSubKind, kDateTimeStyleTable,
                                           sizeof(toolkit::StaticItemRoutines)};

}  // namespace

// The table has static storage, so the reference stays valid however long a caller keeps it.
const StaticPageTable &DateTimePageTable() { return kDateTimePage; }

}  // namespace vexo::pages
