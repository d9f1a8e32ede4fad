// The frame's looks: the ground, the bars and their buttons, the tab bar's tabs, the page area
// and help line, and the hardware-monitor panel with its rows. Geometry is on the 1024 x 768
// grid; colours come from the palette.
#include "pages/builder/StyleRows.h"
#include "pages/forms/FormPages.h"
#include "pages/frame/AdvancedFrame.h"
#include "pages/frame/HardwareMonitorPanel.h"
#include "toolkit/style/Palette.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::pages {
namespace {

using namespace toolkit::palette;
using toolkit::StyleEnd;
using toolkit::StyleGuid;
using toolkit::StyleRow;
using toolkit::StyleValue;

// A fill of no colour (0 would keep the look's own grey).
constexpr UINT32 kClear = 0x01000000;

// Rows are grouped by style id, each group closed by StyleEnd and the table by kStyleTableEnd. The
// id is the last column of a layout row, not its own key: the button with key 0x7016 takes its
// look from 30742, and the three dividers share 0x702c. Places are relative to the parent: the
// page area at 30 in the board container at 81 starts at 111 on the screen. Neighbours must be
// changed together: the panel at 844 with width 180 ends at the screen's edge, 1024, and two
// narrow panel items of 78 are as wide as one wide item of 156.
constexpr StyleRow kAdvancedFrameStyleTable[] = {
    // The root: the whole screen, its keys go sideways between its parts.
    VEXO_PLACE(0x7000, 0, 0, 1024, 768), StyleValue(0x7000, 353, 8), VEXO_FILL(0x7000, kGround), StyleEnd(0x7000),
    VEXO_PLACE(0x7001, 0, 0, 1024, 768), StyleEnd(0x7001),
    VEXO_PLACE(0x7002, 0, 0, 1024, 768), VEXO_FILL(0x7002, kGround), StyleEnd(0x7002),
    VEXO_PLACE(0x7003, 0, 0, 1024, 75), StyleValue(0x7003, 372, kFrameGlowImageId), StyleEnd(0x7003),
    VEXO_PLACE(0x7004, 22, 7, 89, 35), StyleEnd(0x7004),
    VEXO_PLACE(0x7005, 126, 19, 360, 19), StyleValue(0x7005, 372, kFrameTitleImageId), StyleEnd(0x7005),
    VEXO_PLACE(0x7006, 0, 738, 1024, 24), VEXO_TEXT(0x7006, 14, kTextMuted, 1), StyleEnd(0x7006),
    // The board container: tab bar, page area, help icon and line.
    VEXO_PLACE(0x7017, 0, 81, 1024, 607), StyleEnd(0x7017),
    VEXO_PLACE(kStyleTabBar, 44, 0, 749, 29), StyleValue(kStyleTabBar, 346, 30), StyleEnd(kStyleTabBar),
    VEXO_PLACE(kStylePageArea, 0, 30, 837, 466), StyleValue(kStylePageArea, 353, 7), StyleEnd(kStylePageArea),
    VEXO_PLACE(0x701e, 11, 518, 26, 26), StyleValue(0x701e, 372, kHelpIconImageId), StyleEnd(0x701e),
    VEXO_PLACE(kStyleHelpLine, 50, 514, 777, 40), VEXO_TEXT(kStyleHelpLine, 13, kTextValue, 0),
    StyleValue(kStyleHelpLine, 330, 1), StyleEnd(kStyleHelpLine),
    // The top bar: the clock and the tool bar.
    VEXO_PLACE(0x7007, 0, 0, 1024, 75), StyleEnd(0x7007),
    VEXO_PLACE(0x7008, 18, 43, 170, 36), StyleEnd(0x7008),
    VEXO_PLACE(0x7009, 0, 0, 170, 30), VEXO_TEXT(0x7009, 12, kText, 0), StyleEnd(0x7009),
    VEXO_PLACE(0x700a, 196, 46, 1, 20), VEXO_FILL(0x700a, kFieldBorder), StyleEnd(0x700a),
    VEXO_PLACE(0x700b, 0, 74, 1024, 2), VEXO_FILL(0x700b, kAccentCyan), StyleValue(0x700b, 329, 120), StyleEnd(0x700b),
    VEXO_PLACE(0x700c, 208, 46, 816, 20), StyleValue(0x700c, 346, 16), StyleEnd(0x700c),
    VEXO_BAR_BUTTON(0x7012, 120, 18, 11), VEXO_BAR_BUTTON(0x700f, 120, 18, 11), VEXO_BAR_BUTTON(0x7013, 120, 18, 11),
    VEXO_BAR_BUTTON(0x700e, 120, 18, 11), VEXO_BAR_BUTTON(30742, 120, 18, 11),
    // The bottom bar.
    VEXO_PLACE(0x7028, 0, 708, 1024, 29), VEXO_FILL(0x7028, kBarFill), StyleValue(0x7028, 407, 0),
    StyleValue(0x7028, 342, 60), StyleValue(0x7028, 344, 40), StyleEnd(0x7028),
    VEXO_BAR_BUTTON(0x702b, 150, 26, 14), VEXO_BAR_BUTTON(0x702d, 150, 26, 14), VEXO_BAR_BUTTON(0x700d, 150, 26, 14),
    VEXO_BAR_BUTTON(0x702e, 150, 26, 14),
    StyleValue(0x702c, 303, 3), StyleValue(0x702c, 304, 24), VEXO_FILL(0x702c, kFieldBorder), StyleEnd(0x702c),
    // The hardware-monitor panel: its body, title and rows.
    VEXO_PLACE(0x7020, 844, 80, 180, 608), StyleValue(0x7020, 354, 2), StyleEnd(0x7020),
    VEXO_PLACE(kStylePanelBody, 0, 0, 178, 604), VEXO_FILL(kStylePanelBody, kPanel), StyleValue(kStylePanelBody, 329, 200),
    StyleValue(kStylePanelBody, 342, 8), StyleValue(kStylePanelBody, 343, 8), StyleValue(kStylePanelBody, 344, 4),
    StyleValue(kStylePanelBody, 345, 4), StyleEnd(kStylePanelBody),
    StyleValue(0x7022, 303, 162), StyleValue(0x7022, 304, 20), StyleValue(0x7022, 344, 4), StyleEnd(0x7022),
    StyleValue(0x7023, 303, 18), StyleValue(0x7023, 304, 18), StyleValue(0x7023, 372, kPanelIconImageId), StyleEnd(0x7023),
    StyleValue(0x7024, 303, 136), StyleValue(0x7024, 304, 18), VEXO_TEXT(0x7024, 14, kText, 0), StyleEnd(0x7024),
    StyleValue(kPanelTitleRow, 303, 162), StyleValue(kPanelTitleRow, 304, 20), StyleEnd(kPanelTitleRow),
    StyleValue(kPanelTitleLabel, 303, 162), StyleValue(kPanelTitleLabel, 304, 20),
    VEXO_TEXT(kPanelTitleLabel, 16, kAccentCyan, 0), StyleEnd(kPanelTitleLabel),
    StyleValue(kPanelItemRow, 303, 78), StyleValue(kPanelItemRow, 304, 40), StyleEnd(kPanelItemRow),
    StyleValue(kPanelItemRowWide, 303, 156), StyleValue(kPanelItemRowWide, 304, 40), StyleEnd(kPanelItemRowWide),
    StyleValue(kPanelItemLabel, 303, 78), StyleValue(kPanelItemLabel, 304, 16), VEXO_TEXT(kPanelItemLabel, 12, kLabelGrey, 0),
    StyleEnd(kPanelItemLabel),
    StyleValue(kPanelItemLabelWide, 303, 156), StyleValue(kPanelItemLabelWide, 304, 16),
    VEXO_TEXT(kPanelItemLabelWide, 12, kLabelGrey, 0), StyleEnd(kPanelItemLabelWide),
    StyleValue(kPanelItemValue, 303, 78), StyleValue(kPanelItemValue, 304, 16), VEXO_TEXT(kPanelItemValue, 12, kText, 0),
    StyleEnd(kPanelItemValue),
    StyleValue(kPanelItemValueWide, 303, 156), StyleValue(kPanelItemValueWide, 304, 16),
    VEXO_TEXT(kPanelItemValueWide, 12, kText, 0), StyleEnd(kPanelItemValueWide),
    StyleValue(kPanelSeparator, 303, 162), StyleValue(kPanelSeparator, 304, 1), VEXO_FILL(kPanelSeparator, kFieldBorder),
    StyleEnd(kPanelSeparator),
    toolkit::kStyleTableEnd,
};
// Stops the build when the table no longer opens with the root's group, for example after another
// group was put above it. Only the id of the first row is checked. The other ids have to be kept
// in step with the layout table by hand, since a style id changed in one table alone still
// compiles but no longer pairs the node with its group.
static_assert(kAdvancedFrameStyleTable[0].StyleId == kFrameRootKey);

// The tabs: 120 x 29, white text at 18 turning cyan, a cyan underline band when chosen.
constexpr StyleRow kTabBarStyleTable[] = {
    StyleValue(kStyleTabButton, 303, 120), StyleValue(kStyleTabButton, 304, 29), VEXO_TEXT(kStyleTabButton, 18, kText, 1),
    StyleValue(kStyleTabButton, 314, kAccentCyan), StyleValue(kStyleTabButton, 315, kTextMuted),
    StyleValue(kStyleTabButton, 316, kAccentCyan), StyleValue(kStyleTabButton, 317, kAccentCyan),
    StyleValue(kStyleTabButton, 393, 1), StyleValue(kStyleTabButton, 1005, kClear),
    StyleValue(kStyleTabButton, 1006, kRowHovered), StyleValue(kStyleTabButton, 1007, kClear),
    StyleValue(kStyleTabButton, 1008, kRowHovered), StyleValue(kStyleTabButton, 1009, kRowHovered),
    StyleEnd(kStyleTabButton),
    toolkit::kStyleTableEnd,
};


}  // namespace

// BuildAdvancedFrameLayout hands this table to BuildStaticPage together with the layout rows and
// the own-key rules. The table is the same whether or not the logo is shown: when the board item
// flag removes the logo's row, the group for 0x7004 stays here with no frame row that uses it. The
// rows are constants with static storage, so they outlast each build and release of the frame.
toolkit::StyleTable AdvancedFrameStyleTable() { return kAdvancedFrameStyleTable; }
// Kept apart from the frame's table because the tabs are not layout rows: BuildTabBar makes them
// from the engine's pages and applies this table to the bar once they are appended. Every tab has
// the style id kStyleTabButton, so one group serves them all and a change here reaches each tab.
// The height of 29 equals the tab bar's in the frame's table, and the page area begins at 30, so a
// taller tab needs both of those moved as well.
toolkit::StyleTable TabBarStyleTable() { return kTabBarStyleTable; }

}  // namespace vexo::pages
