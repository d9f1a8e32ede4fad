// The BBS menu: Back, the title and the list of boot-menu entries (one button each, added by
// the builder). Geometry is on the 1024 x 768 grid.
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

// Here the own key serves directly as the style id, without the offset the search page uses. The
// list has no children in this table; the entry buttons are appended below it at run time.
constexpr LayoutRecord kBbsMenuLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), 0, kBbsRootKey, kBbsRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kBbsRootKey, 58, 58},  // background
    {OnBbsMenuBack, 0, 0, Code(WidgetKind::Button), kBbsRootKey, kBbsBackKey, kBbsBackKey},
    {nullptr, 174, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kBbsRootKey, 60, 60},  // "BBS Menu"
    {nullptr, 0, 0, Code(WidgetKind::VerticalListContainer), kBbsRootKey, kBbsListKey, kBbsListKey},
};
static_assert(std::size(kBbsMenuLayoutTable) == 5);

// Only the title has a string id (174), and only its first flag is TRUE. The background, key 58,
// has no rule.
constexpr OwnKeyRule kBbsMenuRules[] = {
    {kBbsRootKey, kBbsRootSubKind, FALSE, TRUE},
    {kBbsBackKey, 0x10070, FALSE, FALSE},
    {60, 0x10030, TRUE, FALSE},
    {kBbsListKey, 0x10072, FALSE, FALSE},
};

// kBbsEntryStyle belongs to no layout row: it is the look of the buttons added later, and its
// width of 580 equals the list's, so the two should change together.
constexpr StyleRow kBbsMenuStyleTable[] = {
    VEXO_START_PAGE_HEAD(kBbsRootKey, 58, kBbsBackKey, kBackImageId, 60),
    VEXO_START_PLACE(kBbsListKey, 340, 130, 580, 568), StyleValue(kBbsListKey, 347, 6), StyleEnd(kBbsListKey),
    VEXO_START_ROW(kBbsEntryStyle, 580, 40),
    toolkit::kStyleTableEnd,
};

// The members after the style table are left out and keep their defaults.
constexpr StaticPageTable kBbsMenu = {kBbsMenuLayoutTable, kBbsMenuRules, kBbsRootSubKind,
                                     kBbsMenuStyleTable};

}  // namespace

const StaticPageTable &BbsMenuLayoutTable() { return kBbsMenu; }

}  // namespace vexo::pages
