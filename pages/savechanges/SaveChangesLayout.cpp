// Geometry is on the 1024 x 768 grid. The column is a page container that places each child
// where its style says (a row container would lay them out side by side as one question row).
#include "pages/savechanges/SaveChangesLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "pages/savechanges/ChangeListStyles.h"
#include "pages/savechanges/SaveChangesPage.h"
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

// Goes with the rows that name a text by number in their second field, the labels and the buttons.
constexpr UINT32 kTextValue = Code(ValueKind::Text);
// Used by the list rows alone, which name no text and get their content from the routine in the
// first field.
constexpr UINT32 kOptionIndex = Code(ValueKind::OptionIndex);

// A row ends with its parent's key, its own key and its style id. The root has parent 0, and a
// parent stands before its children. The title, text, separator and list hang under the column,
// while the buttons hang under the root and so are placed outside the column.
constexpr LayoutRecord kSaveChangesLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kChangeRootKey, 40970},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kChangeRootKey, kChangeVeilKey, 40971},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kChangeRootKey, kChangeBandKey, 40972},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kChangeRootKey, kChangeColumnKey, 40973},
    {nullptr, 43, kTextValue, Code(WidgetKind::TextLabel), kChangeColumnKey, kChangeTitleKey, 40974},  // "Save & reset"
    {nullptr, 45, kTextValue, Code(WidgetKind::TextLabel), kChangeColumnKey, kChangeTextKey, 40976},
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kChangeColumnKey, kChangeSeparatorKey, 40975},
    {LoadPendingChanges, 0, kOptionIndex, Code(WidgetKind::ListBox), kChangeColumnKey, kChangeListKey, 40977},
    {CommitAndExit, 56, kTextValue, Code(WidgetKind::Button), kChangeRootKey, kSaveOkKey, kSaveOkStyle},
    {ReturnToCurrentPage, 57, kTextValue, Code(WidgetKind::Button), kChangeRootKey, kSaveCancelKey, kSaveCancelStyle},
};
// The root, its veil, band and column, the column's four children and two buttons: 1 + 3 + 4 + 2.
static_assert(std::size(kSaveChangesLayoutTable) == 10);

// The same tree with one button and another list routine. Its style ids run one lower than the
// save page's, so 40976 is the list here but the text there. An id therefore has meaning only
// together with its own page's style table.
constexpr LayoutRecord kLastModifiedLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kChangeRootKey, 40969},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kChangeRootKey, kChangeVeilKey, 40970},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kChangeRootKey, kChangeBandKey, 40971},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kChangeRootKey, kChangeColumnKey, 40972},
    {nullptr, 505, kTextValue, Code(WidgetKind::TextLabel), kChangeColumnKey, kChangeTitleKey, 40973},  // "Last modified"
    {nullptr, 506, kTextValue, Code(WidgetKind::TextLabel), kChangeColumnKey, kChangeTextKey, 40975},
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kChangeColumnKey, kChangeSeparatorKey, 40974},
    {LoadLastModifiedLog, 0, kOptionIndex, Code(WidgetKind::ListBox), kChangeColumnKey, kChangeListKey, 40976},
    {ReturnToCurrentPage, 57, kTextValue, Code(WidgetKind::Button), kChangeRootKey, kLastModifiedCancelKey,
     kLastModifiedCancelStyle},
};
// One less than the save page, which has the Ok button as well.
static_assert(std::size(kLastModifiedLayoutTable) == 9);

// Matched to the layout by key, so a key changed there must change here too. The veil, band,
// column and separator have no rule of their own.
constexpr OwnKeyRule kSaveChangesRules[] = {
    {kChangeRootKey, kChangeListRootSubKind, FALSE, TRUE},
    {kChangeTitleKey, 0x10030, TRUE, FALSE},
    {kChangeTextKey, 0x10030, TRUE, FALSE},
    {kChangeListKey, kChangeListSubKind, FALSE, TRUE},
    {kSaveOkKey, 0x10030, TRUE, FALSE},
    {kSaveCancelKey, 0x10030, TRUE, FALSE},
};
// Without the Ok button its key is the Cancel's.
constexpr OwnKeyRule kLastModifiedRules[] = {
    {kChangeRootKey, kChangeListRootSubKind, FALSE, TRUE},
    {kChangeTitleKey, 0x10030, TRUE, FALSE},
    {kChangeTextKey, 0x10030, TRUE, FALSE},
    {kChangeListKey, kChangeListSubKind, FALSE, TRUE},
    {kLastModifiedCancelKey, 0x10030, TRUE, FALSE},
};

// The macro takes its ids in the order root, veil, band, column, title, text, separator, list. The
// text comes before the separator, which is why 40976 stands ahead of 40975; in ascending order
// the two would swap looks.
constexpr StyleRow kSaveChangesStyleTable[] = {
    VEXO_CHANGE_LIST_STYLES(40970, 40971, 40972, 40973, 40974, 40976, 40975, 40977),
    VEXO_DIALOG_BUTTON(kSaveOkStyle, 498, 594),
    VEXO_DIALOG_BUTTON(kSaveCancelStyle, 638, 594),
    toolkit::kStyleTableEnd,
};

// The same order with this page's ids, again with the text's 40975 ahead of the separator's 40974.
// Cancel sits at 638, 594 as on the save page, so it does not move between the two popups.
constexpr StyleRow kLastModifiedStyleTable[] = {
    VEXO_CHANGE_LIST_STYLES(40969, 40970, 40971, 40972, 40973, 40975, 40974, 40976),
    VEXO_DIALOG_BUTTON(kLastModifiedCancelStyle, 638, 594),
    toolkit::kStyleTableEnd,
};

// Every node's block has room for the list's texts; every node shows format 202.
constexpr StaticPageTable kSaveChangesPage = {kSaveChangesLayoutTable, kSaveChangesRules, kChangeListRootSubKind,
                                              kSaveChangesStyleTable, sizeof(toolkit::StaticListData),
                                              Code(toolkit::DisplayFormat::OptionList)};
// Shares the root sub-kind, block size and display format with the save page; only the three
// tables differ.
constexpr StaticPageTable kLastModifiedPage = {kLastModifiedLayoutTable, kLastModifiedRules, kChangeListRootSubKind,
                                               kLastModifiedStyleTable, sizeof(toolkit::StaticListData),
                                               Code(toolkit::DisplayFormat::OptionList)};

}  // namespace

// The reference is to a constant that lives as long as the program, so callers neither copy nor
// free it.
const StaticPageTable &SaveChangesPageTable() { return kSaveChangesPage; }
const StaticPageTable &LastModifiedPageTable() { return kLastModifiedPage; }

}  // namespace vexo::pages

#undef VEXO_CHANGE_LIST_STYLES
