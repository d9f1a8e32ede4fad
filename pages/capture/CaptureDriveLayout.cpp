// CaptureDriveLayoutTable: 8 rows on the 1024 x 768 grid. The column is a page container that
// places each child where its style says, as the save confirmation's column does.
#include "pages/capture/CaptureDriveLayout.h"

#include <iterator>

#include "pages/capture/ScreenCapture.h"
#include "pages/dialogs/DialogStyleRows.h"
#include "pages/savechanges/ChangeListStyles.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/PageListBinding.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::Code;
using toolkit::StyleRow;
using toolkit::ValueKind;
using toolkit::WidgetKind;

// A row names its parent by key, and the root alone has parent 0. The veil's two image boxes share
// kVeilKey, so only their style ids, 40971 and 40972, tell them apart.
constexpr UINT32 kRootKey = 0xA000, kVeilKey = 0xA001, kColumnKey = 0xA003, kTitleKey = 0xA004,
                 kSeparatorKey = 0xA006, kListKey = 0xA007, kCancelKey = 0xA009;
constexpr UINT32 kRootSubKind = 0x41008, kTitleSubKind = 0x10013, kButtonSubKind = 0x10015;
// No layout row uses this id; it only fills the text slot that VEXO_CHANGE_LIST_STYLES takes
// between the title and the separator.
constexpr UINT32 kUnusedTextStyle = 40975;

// Parents stand before their children. Cancel hangs on the root and not on the column, so the
// column's placing does not reach it. The list has no routine here: BuildCaptureDrivePage finds it
// by kCaptureListStyle and binds OnCaptureDriveChosen, so that id must stay on this row.
constexpr LayoutRecord kCaptureDriveLayoutTable[] = {
    {OnCapturePopupKey, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kRootKey, kCaptureRootStyle},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kRootKey, kVeilKey, 40971},  // the dimming
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kRootKey, kVeilKey, 40972},  // the band
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kRootKey, kColumnKey, 40973},
    {nullptr, 417, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kColumnKey, kTitleKey, 40974},
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kColumnKey, kSeparatorKey, 40976},
    {nullptr, 0, Code(ValueKind::OptionIndex), Code(WidgetKind::ListBox), kColumnKey, kListKey, kCaptureListStyle},
    {CloseCapturePopup, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kRootKey, kCancelKey,
     kCaptureCancelStyle},  // "Cancel"
};
static_assert(std::size(kCaptureDriveLayoutTable) == 8);

// The root hands Escape to its key routine; the list's two routines are bound after the build.
constexpr OwnKeyRule kCaptureDriveRules[] = {
    {kRootKey, kRootSubKind, FALSE, TRUE, TRUE},
    {kTitleKey, kTitleSubKind, TRUE, FALSE},
    {kListKey, toolkit::kSubKindPageList, FALSE, TRUE},
    {kCancelKey, kButtonSubKind, TRUE, TRUE, TRUE},
};

// Each style id used in the layout needs its row here: 40970 to 40977 come from the first macro,
// 40979 from the button. The end row must stay last.
constexpr StyleRow kCaptureDriveStyleTable[] = {
    VEXO_CHANGE_LIST_STYLES(kCaptureRootStyle, 40971, 40972, 40973, 40974, kUnusedTextStyle, 40976,
                            kCaptureListStyle),
    VEXO_DIALOG_BUTTON(kCaptureCancelStyle, 638, 594),
    toolkit::kStyleTableEnd,
};

constexpr StaticPageTable kCaptureDrivePage = {kCaptureDriveLayoutTable, kCaptureDriveRules, kRootSubKind,
                                               kCaptureDriveStyleTable, sizeof(toolkit::StaticItemRoutines),
                                               Code(toolkit::DisplayFormat::OptionList)};

}  // namespace

// The table is constant and lives as long as the driver, so BuildCaptureDrivePage can build from
// it at each F12.
const StaticPageTable &CaptureDrivePageTable() { return kCaptureDrivePage; }

}  // namespace vexo::pages
