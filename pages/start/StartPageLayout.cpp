// The start page: the title, five picture buttons on a stack the user reorders by dragging,
// and the notice line under them. Geometry is on the 1024 x 768 grid.
#include <iterator>

#include "pages/start/StartLayouts.h"
#include "pages/start/StartPages.h"
#include "pages/start/StartStyleRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

constexpr UINT32 kText = Code(ValueKind::Text);
constexpr UINT32 kButton = Code(WidgetKind::Button);
constexpr UINT32 kOrderList = 202;
constexpr UINT32 kTextSubKind = 0x10030;

constexpr LayoutRecord kStartPageLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), 0, kStartRootKey, kStartRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kStartRootKey, 41, 41},  // background
    {nullptr, 0, kOrderList, Code(WidgetKind::ScrollStackContainer), kStartRootKey, kStartStackKey, kStartStackKey},
    {nullptr, 164, kText, Code(WidgetKind::TextLabel), kStartRootKey, 43, 43},  // the notice line
    {nullptr, 165, kText, Code(WidgetKind::TextLabel), kStartRootKey, 44, 44},  // "Start"
    {EnterSetupFromStartPage, 0, 0, kButton, kStartStackKey, 45, 45},
    {LeaveStartPage, 0, 0, kButton, kStartStackKey, 46, 46},
    {LaunchShellFromStartPage, 0, 0, kButton, kStartStackKey, 47, 47},
    {OpenBootPage, 0, 0, kButton, kStartStackKey, 48, 48},
    {OpenBbsMenuPage, 0, 0, kButton, kStartStackKey, 49, 49},
};
static_assert(std::size(kStartPageLayoutTable) == 10);

constexpr OwnKeyRule kStartPageRules[] = {
    {kStartRootKey, kStartRootSubKind, FALSE, FALSE},
    {kStartStackKey, kStartStackSubKind, FALSE, TRUE},
    {43, kTextSubKind, TRUE, FALSE},
    {44, kTextSubKind, TRUE, FALSE},
    {45, 0x10032, FALSE, FALSE},
    {46, 0x10033, FALSE, FALSE},
    {47, 0x10034, FALSE, FALSE},
    {48, 0x10035, FALSE, FALSE},
    {49, 0x10036, FALSE, FALSE},
};

// The buttons are 160 wide (not 195) so that all five stand side by side on the stack, and the
// title is wide enough for its word in every language; the notice is in the muted text colour
// (dark grey would not read on the navy ground).
constexpr StyleRow kStartPageStyleTable[] = {
    VEXO_START_PLACE(kStartRootKey, 0, 0, 1024, 768), StyleEnd(kStartRootKey),
    VEXO_START_GROUND(41),
    VEXO_START_PLACE(kStartStackKey, 90, 105, 844, 508), StyleValue(kStartStackKey, 340, 1),
    StyleValue(kStartStackKey, 347, 11), StyleEnd(kStartStackKey),
    VEXO_START_LABEL(43, 90, 705, 400, 14, toolkit::palette::kTextMuted),
    VEXO_START_LABEL(44, 90, 40, 400, 50, toolkit::palette::kText),
    VEXO_START_PICTURE(45, 160, 122, kEnterSetupImageId),
    VEXO_START_PICTURE(46, 160, 122, kLeaveImageId),
    VEXO_START_PICTURE(47, 160, 122, kShellImageId),
    VEXO_START_PICTURE(48, 160, 122, kBootPageImageId),
    VEXO_START_PICTURE(49, 160, 122, kBbsMenuImageId),
    toolkit::kStyleTableEnd,
};

// Every node's block is a routines block: the stack keeps where its order lives in it.
constexpr StaticPageTable kStartPage = {kStartPageLayoutTable, kStartPageRules, kStartRootSubKind,
                                        kStartPageStyleTable, sizeof(toolkit::StaticItemRoutines)};

}  // namespace

const StaticPageTable &StartPageLayoutTable() { return kStartPage; }

}  // namespace vexo::pages
