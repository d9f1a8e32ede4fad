// The frame's layout: the background and title, the top bar with the clock and the tool bar,
// the board container with the tab bar, the page area and the help line, the bottom bar and
// the hardware-monitor panel. Geometry is on the 1024 x 768 grid.
#include <iterator>

#include "pages/builder/LayoutCodes.h"
#include "pages/forms/FormPages.h"
#include "pages/frame/AdvancedFrame.h"
#include "toolkit/nodes/NodeCodes.h"

namespace vexo::pages {
namespace {

using namespace layout;
using toolkit::WidgetKind;

constexpr UINT32 kSubKindArea = 0x10010;
constexpr UINT32 kSubKindPanel = 0x10019;

constexpr LayoutRecord kAdvancedFrameLayoutTable[] = {
    {nullptr, 0, 0, kPage, 0, 0x7000, 0x7000},                       // the frame's root
    {nullptr, 0, 0, kPage, 0x7000, 0x7001, 0x7001},                  // full-screen layer
    {nullptr, 0, 0, kImage, 0x7000, 0x7002, 0x7002},                 // background
    {nullptr, 0, 0, kImage, 0x7000, 0x7003, 0x7003},                 // background glow
    {nullptr, 0, 0, kImage, 0x7000, 0x7004, 0x7004},                 // logo
    {nullptr, 0, 0, kImage, 0x7000, 0x7005, 0x7005},                 // title
    {nullptr, 4, kText, kLabel, 0x7000, 0x7006, 0x7006},             // the version line
    {nullptr, 0, 0, Code(WidgetKind::BoardPageContainer), 0x7000, 0x7017, 0x7017},
    {nullptr, 0, 0, kHList, 0x7017, 0x7018, kStyleTabBar},           // tab bar
    {nullptr, 0, 0, kPage, 0x7017, 0x701a, kStylePageArea},          // page area
    {nullptr, 0, 0, kImage, 0x7017, 0x701e, 0x701e},                 // help icon
    {nullptr, 0, kText, kLabel, 0x7017, 0x701f, kStyleHelpLine},     // help line
    {nullptr, 0, 0, kPage, 0x7000, 0x7007, 0x7007},                  // top bar
    {nullptr, 0, 0, kPage, 0x7007, 0x7008, 0x7008},
    {OnClockLabel, 0, 0, Code(WidgetKind::ClockLabel), 0x7008, 0x7009, 0x7009},
    {nullptr, 0, 0, kImage, 0x7007, 0x700a, 0x700a},                 // divider
    {nullptr, 0, 0, kImage, 0x7007, 0x700b, 0x700b},                 // tool-bar background
    {nullptr, 0, 0, kHList, 0x7007, 0x700c, 0x700c},                 // tool bar
    {OnLanguageButton, 199, kText, kButton, 0x700c, 0x7012, 0x7012},
    {OnFavoritesButton, 200, kText, kButton, 0x700c, 0x700f, 0x700f},
    {OnFanButton, 204, kText, kButton, 0x700c, 0x7013, 0x7013},
    {OnSearchButton, 195, kText, kButton, 0x700c, 0x700e, 0x700e},
    {OnLumexButton, 549, kText, kButton, 0x700c, 0x7016, 30742},
    {nullptr, 0, 0, kRow, 0x7000, 0x7028, 0x7028},                   // bottom bar
    {OnLastModifiedButton, 275, kText, kButton, 0x7028, 0x702b, 0x702b},
    {nullptr, 0, 0, kImage, 0x7028, 0x702c, 0x702c},                 // divider
    {OnDashboardButton, 276, kText, kButton, 0x7028, 0x702d, 0x702d},
    {nullptr, 0, 0, kImage, 0x7028, 0x702c, 0x702c},                 // divider
    {OnHotKeysButton, 203, kText, kButton, 0x7028, 0x700d, 0x700d},
    {nullptr, 0, 0, kImage, 0x7028, 0x702c, 0x702c},                 // divider
    {OnFaqButton, 529, kText, kButton, 0x7028, 0x702e, 0x702e},
    {nullptr, 0, 0, kPage, 0x7000, 0x7020, 0x7020},                  // hardware-monitor panel
    {nullptr, 0, 0, kRow, 0x7020, 0x7021, kStylePanelBody},          // panel body
    {nullptr, 0, 0, kRow, 0x7021, 0x7022, 0x7022},                   // title row
    {nullptr, 0, 0, kImage, 0x7022, 0x7023, 0x7023},                 // title icon
    {nullptr, 206, kText, kLabel, 0x7022, 0x7024, 0x7024},           // "Hardware Monitor"
};
static_assert(std::size(kAdvancedFrameLayoutTable) == kFrameRowCount);
static_assert(kAdvancedFrameLayoutTable[0].ParentKey == 0 && kAdvancedFrameLayoutTable[4].OwnKey == kFrameLogoKey);

constexpr OwnKeyRule kAdvancedFrameRules[] = {
    {0x7000, kFrameRootSubKind, FALSE, TRUE},
    {0x7006, kSubKindText, TRUE, FALSE},
    {0x7017, kSubKindArea, FALSE, TRUE},
    {0x701a, kSubKindArea, FALSE, FALSE},
    {0x7009, kSubKindNotifyText, FALSE, FALSE, TRUE},
    {0x7012, kSubKindToolButton, TRUE, FALSE, TRUE},
    {0x700f, kSubKindToolButton, TRUE, FALSE, TRUE},
    {0x7013, kSubKindToolButton, TRUE, FALSE, TRUE},
    {0x700e, kSubKindToolButton, TRUE, FALSE, TRUE},
    {0x7016, kSubKindToolButton, TRUE, FALSE, TRUE},
    {0x702b, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0x702d, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0x700d, kSubKindToolButton, TRUE, FALSE, TRUE},
    {0x702e, kSubKindToolButton, TRUE, FALSE, TRUE},
    {0x7020, kSubKindPanel, FALSE, TRUE},
    {0x7024, kSubKindText, TRUE, FALSE},
};

}  // namespace

std::span<const LayoutRecord> AdvancedFrameLayoutTable() { return kAdvancedFrameLayoutTable; }
std::span<const OwnKeyRule> AdvancedFrameRules() { return kAdvancedFrameRules; }

}  // namespace vexo::pages
