// SearchLayoutTable (own keys 0 to 11, style ids 12 to 23 in row order) on the 1024 x 768
// grid: a veil, the ground, the query panel with its title, query box, OK, Exit and the note,
// and the result area with its list.
#include "pages/search/SearchLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "pages/search/SearchPage.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/StaticItemData.h"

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

// A layout row names its parent by the parent's own key: the OK row carries kPanelKey (3) and then
// its own 6. Changing a key here therefore moves the links of its children and, through StyleOf,
// its style id as well.
constexpr UINT32 kRootKey = 0, kVeilKey = 1, kGroundKey = 2, kPanelKey = 3, kTitleKey = 4, kQueryKey = 5,
                 kOkKey = 6, kExitKey = 7, kNoteKey = 8, kSeparatorKey = 9, kAreaKey = 10, kListKey = 11;
constexpr UINT32 kStyleBase = 12;  // own key k has style 12 + k
constexpr UINT32 kRootSubKind = 0x1004D, kPanelSubKind = 0x1004C, kQuerySubKind = 0x1004B, kButtonSubKind = 0x10015,
                 kLabelSubKind = 0x10030;
constexpr UINT32 kText = Code(ValueKind::Text);

// Layout rows, style blocks and the node lookups all have to agree on this number. The query box,
// key 5, gets 12 + 5 = 17, and the result list, key 11, gets 12 + 11 = 23.
constexpr UINT32 StyleOf(UINT32 OwnKey) { return kStyleBase + OwnKey; }

// The root's routine is Exit, not the panels' Escape routine: Esc on the page leaves it.
constexpr LayoutRecord kSearchLayoutTable[] = {
    {OnSearchExit, 0, 0, Code(WidgetKind::PageContainer), 0, kRootKey, StyleOf(kRootKey)},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kRootKey, kVeilKey, StyleOf(kVeilKey)},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kRootKey, kGroundKey, StyleOf(kGroundKey)},
    {OnSearchPanelEscape, 0, 0, Code(WidgetKind::PageContainer), kRootKey, kPanelKey, StyleOf(kPanelKey)},
    {nullptr, 194, kText, Code(WidgetKind::TextLabel), kPanelKey, kTitleKey, StyleOf(kTitleKey)},  // "Search"
    {RunSearchQuery, 0, kText, Code(WidgetKind::EditBox), kPanelKey, kQueryKey, StyleOf(kQueryKey)},
    {OnSearchOk, 196, kText, Code(WidgetKind::Button), kPanelKey, kOkKey, StyleOf(kOkKey)},       // "OK"
    {OnSearchExit, 197, kText, Code(WidgetKind::Button), kPanelKey, kExitKey, StyleOf(kExitKey)},  // "Exit"
    {nullptr, 198, kText, Code(WidgetKind::TextLabel), kPanelKey, kNoteKey, StyleOf(kNoteKey)},    // the note
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kPanelKey, kSeparatorKey, StyleOf(kSeparatorKey)},
    {OnSearchPanelEscape, 0, 0, Code(WidgetKind::PageContainer), kRootKey, kAreaKey, StyleOf(kAreaKey)},
    {nullptr, 0, 0, Code(WidgetKind::VerticalListContainer), kAreaKey, kListKey, StyleOf(kListKey)},
};
// One row for each own key from 0 to 11. A new row needs a free key, and a style block of its own
// if it is to have looks.
static_assert(std::size(kSearchLayoutTable) == 12);
// The header gives 17 and 23 as plain numbers, and SearchPage.cpp and SearchResults.cpp pass them
// to FindNodeById to reach the query box and the result list. If the keys moved without them,
// those lookups would find nothing or another node, so the build stops here instead.
static_assert(StyleOf(kQueryKey) == kSearchQueryStyle && StyleOf(kListKey) == kSearchResultListStyle);

// In this table the first flag is TRUE for exactly the rows that have a string id (title, OK,
// Exit, note), and the second for exactly the rows that have a routine. The query box has a
// routine but no string id, and it alone names the TextLimits format. The veil, the ground, the
// separator and the list need no entry.
constexpr OwnKeyRule kSearchRules[] = {
    {kRootKey, kRootSubKind, FALSE, TRUE, TRUE},
    {kPanelKey, kPanelSubKind, FALSE, TRUE, TRUE},
    {kTitleKey, kLabelSubKind, TRUE, FALSE},
    {kQueryKey, kQuerySubKind, FALSE, TRUE, FALSE, Code(toolkit::DisplayFormat::TextLimits)},
    {kOkKey, kButtonSubKind, TRUE, TRUE, TRUE},
    {kExitKey, kButtonSubKind, TRUE, TRUE, TRUE},
    {kNoteKey, kLabelSubKind, TRUE, FALSE},
    {kAreaKey, kPanelSubKind, FALSE, TRUE, TRUE},
};

// Each block is a run of rows with one style id, closed by StyleEnd, and kStyleTableEnd closes the
// table. The vertical places depend on each other: the panel starts at 80 and is 140 high, so the
// result area starts at 220, and its 460 end at 680, where the ground band of 80 + 600 ends too.
// OK starts at 250 and is 70 wide, which leaves a gap of 10 before Exit at 330. A change to one
// number usually calls for a change to its neighbours.
constexpr StyleRow kSearchPageStyles[] = {
    StyleValue(StyleOf(kRootKey), 301, 0), StyleValue(StyleOf(kRootKey), 302, 0),
    StyleValue(StyleOf(kRootKey), 303, 1024), StyleValue(StyleOf(kRootKey), 304, 768),
    StyleValue(StyleOf(kRootKey), 353, 8), StyleEnd(StyleOf(kRootKey)),
    VEXO_DIALOG_VEIL(StyleOf(kVeilKey)),
    VEXO_DIALOG_BAND(StyleOf(kGroundKey), 80, 600),
    StyleValue(StyleOf(kPanelKey), 301, 0), StyleValue(StyleOf(kPanelKey), 302, 80),
    StyleValue(StyleOf(kPanelKey), 303, 1024), StyleValue(StyleOf(kPanelKey), 304, 140),
    StyleValue(StyleOf(kPanelKey), 353, 0), StyleEnd(StyleOf(kPanelKey)),
    VEXO_DIALOG_LABEL(StyleOf(kTitleKey), 110, 10, 850, 15, palette::kText),
    // The query box: the edit looks of the dialogs' fields, its text inset from the left only
    // (a 30-pixel box has no room for a vertical inset).
    StyleValue(StyleOf(kQueryKey), 301, 110), StyleValue(StyleOf(kQueryKey), 302, 30),
    StyleValue(StyleOf(kQueryKey), 303, 300), StyleValue(StyleOf(kQueryKey), 304, 30),
    StyleValue(StyleOf(kQueryKey), 322, 10),
    StyleValue(StyleOf(kQueryKey), 310, 15), StyleGuid(StyleOf(kQueryKey), 309, kDialogFont),
    StyleValue(StyleOf(kQueryKey), 333, 5), StyleValue(StyleOf(kQueryKey), 305, 0xFFFFFFFF),
    StyleValue(StyleOf(kQueryKey), 314, 0xFF1CECFE), StyleValue(StyleOf(kQueryKey), 315, 0xFF727271),
    StyleValue(StyleOf(kQueryKey), 1000, palette::kFieldBorder),
    StyleValue(StyleOf(kQueryKey), 1001, palette::kAccentCyan),
    StyleValue(StyleOf(kQueryKey), 1005, palette::kFieldFill),
    StyleValue(StyleOf(kQueryKey), 1006, palette::kFieldFill),
    StyleEnd(StyleOf(kQueryKey)),
    VEXO_DIALOG_BUTTON_SIZED(StyleOf(kOkKey), 250, 75, 70, 30),
    VEXO_DIALOG_BUTTON_SIZED(StyleOf(kExitKey), 330, 75, 70, 30),
    VEXO_DIALOG_LABEL(StyleOf(kNoteKey), 460, 10, 420, 15, palette::kText),
    StyleValue(StyleOf(kSeparatorKey), 301, 95), StyleValue(StyleOf(kSeparatorKey), 302, 120),
    StyleValue(StyleOf(kSeparatorKey), 303, 850), StyleValue(StyleOf(kSeparatorKey), 304, 10),
    StyleValue(StyleOf(kSeparatorKey), 305, 0xFF777777), StyleEnd(StyleOf(kSeparatorKey)),
    StyleValue(StyleOf(kAreaKey), 301, 0), StyleValue(StyleOf(kAreaKey), 302, 220),
    StyleValue(StyleOf(kAreaKey), 303, 850), StyleValue(StyleOf(kAreaKey), 304, 460),
    StyleValue(StyleOf(kAreaKey), 353, 6), StyleEnd(StyleOf(kAreaKey)),
    StyleValue(StyleOf(kListKey), 301, 95), StyleValue(StyleOf(kListKey), 302, 0),
    StyleValue(StyleOf(kListKey), 303, 850), StyleValue(StyleOf(kListKey), 304, 460),
    StyleValue(StyleOf(kListKey), 366, 1), StyleEnd(StyleOf(kListKey)),
    toolkit::kStyleTableEnd,
};

// The size of StaticItemRoutines goes along with the tables because BuildSearchPage gets such a
// block from the query box's descriptor and writes the buffer's address and size into it.
constexpr StaticPageTable kSearchPage = {kSearchLayoutTable, kSearchRules, kRootSubKind, kSearchPageStyles,
                                         sizeof(toolkit::StaticItemRoutines), Code(toolkit::DisplayFormat::OptionList)};

// 10039 and 10074 stand twice; a form is left out when any entry names it.
constexpr UINT16 kSearchExcludedForms[] = {
    10075, 10005, 10074, 10256, 10039, 10025, 10022, 10023, 10024, 10254, 10027, 10028, 10270,
    10042, 10065, 10066, 10070, 10068, 10069, 10050, 10051, 10052, 10053, 10039, 10074,
};
// Counts entries, not forms: with the two repeats the list names 23 different forms. The scan
// searches it linearly, so the order does not matter.
static_assert(std::size(kSearchExcludedForms) == 25);

}  // namespace

const StaticPageTable &SearchPageTable() { return kSearchPage; }

SearchStyleTable SearchStyles() { return {kSearchPageStyles, toolkit::EngineStyleTable()}; }

// BuildSearchResultRows calls this on the list after its rows have been added, because the
// question rows take their looks from the second table, which the page's own blocks do not
// contain.
VOID ApplySearchStyleTable(toolkit::LayoutNode *Node) {
  const SearchStyleTable styles = SearchStyles();
  toolkit::ApplyStyleTable(Node, styles.PageBlocks);
  toolkit::ApplyStyleTable(Node, styles.RowBlocks);
}

std::span<const UINT16> SearchExcludedForms() { return kSearchExcludedForms; }

}  // namespace vexo::pages
