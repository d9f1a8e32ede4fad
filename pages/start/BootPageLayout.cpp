// The boot page: Save, the title, the "Boot Order" heading and the stack of boot-order rows the
// user reorders by dragging. Geometry is on the 1024 x 768 grid.
#include <iterator>

#include "pages/start/StartLayouts.h"
#include "pages/start/StartPages.h"
#include "pages/start/StartStyleRows.h"
#include "toolkit/nodes/NodeCodes.h"

namespace vexo::pages {
namespace {

using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

constexpr UINT32 kText = Code(ValueKind::Text);
constexpr UINT32 kOrderList = 202;
constexpr UINT32 kTextSubKind = 0x10030;

// The stack has no child records here; its rows are added at run time by FillBootOrderRows. The
// heading 55 hangs under list 54, apart from the stack, so it is not among the rows being dragged.
constexpr LayoutRecord kBootPageLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), 0, kBootRootKey, kBootRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kBootRootKey, 51, 51},  // background
    {OnBootPageSave, 0, 0, Code(WidgetKind::Button), kBootRootKey, kBootSaveKey, kBootSaveKey},
    {nullptr, 172, kText, Code(WidgetKind::TextLabel), kBootRootKey, 53, 53},  // "Boot"
    {nullptr, 0, 0, Code(WidgetKind::VerticalListContainer), kBootRootKey, 54, 54},
    {nullptr, 173, kText, Code(WidgetKind::Button), 54, 55, 55},  // "Boot Order"
    {nullptr, 0, kOrderList, Code(WidgetKind::ScrollStackContainer), kBootRootKey, kBootStackKey, kBootStackKey},
};
// Adding or removing a record stops the build until this count is changed too.
static_assert(std::size(kBootPageLayoutTable) == 7);

// The background, key 51, is the one record without a rule here.
constexpr OwnKeyRule kBootPageRules[] = {
    {kBootRootKey, kBootRootSubKind, FALSE, TRUE},
    {kBootSaveKey, 0x10051, FALSE, FALSE},
    {53, kTextSubKind, TRUE, FALSE},
    {54, 0x10052, FALSE, FALSE},
    {55, kTextSubKind, TRUE, FALSE},
    {kBootStackKey, kBootStackSubKind, FALSE, TRUE},
};

// The last four row styles match no record above; RowStyle picks one for each added row. Those
// rows are 580 wide like the stack, which spans 340 to 920 across, and at 40 high their text is
// inset (40 - 20) / 2 = 10 from the top.
constexpr StyleRow kBootPageStyleTable[] = {
    VEXO_START_PAGE_HEAD(kBootRootKey, 51, kBootSaveKey, kSaveImageId, 53),
    VEXO_START_PLACE(54, 0, 140, 320, 568), StyleEnd(54),
    VEXO_START_ROW(55, 320, 40),
    VEXO_START_PLACE(kBootStackKey, 340, 130, 580, 568), StyleValue(kBootStackKey, 340, 0),
    StyleValue(kBootStackKey, 346, 10), StyleValue(kBootStackKey, 347, 6), StyleEnd(kBootStackKey),
    VEXO_START_ROW(kBootRowFloppyStyle, 580, 40),
    VEXO_START_ROW(kBootRowOtherStyle, 580, 40),
    VEXO_START_ROW(kBootRowCdRomStyle, 580, 40),
    VEXO_START_ROW(kBootRowUsbStyle, 580, 40),
    toolkit::kStyleTableEnd,
};

// Gives no data block size, unlike the start page's table; GiveStackOrderBlock swaps in the larger
// block the stack needs after the build.
constexpr StaticPageTable kBootPage = {kBootPageLayoutTable, kBootPageRules, kBootRootSubKind,
                                     kBootPageStyleTable};

}  // namespace

const StaticPageTable &BootPageLayoutTable() { return kBootPage; }

}  // namespace vexo::pages
