// The dashboard's looks: four panels on the navy ground (information, memory and storage, fans,
// tuning and boot priority), headings in the accent cyan, values in white, the bars of the
// frame. Geometry is on the 1024 x 768 grid; colours come from the palette.
#include "pages/builder/StyleRows.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/frame/AdvancedFrame.h"
#include "toolkit/style/Palette.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::pages {
namespace {

using namespace toolkit::palette;
using toolkit::StyleEnd;
using toolkit::StyleGuid;
using toolkit::StyleRow;
using toolkit::StyleValue;

constexpr UINT32 kPanelAlpha = 200;

// A block: a placed container or image.
#define VEXO_BOX(Style, X, Y, W, H) VEXO_PLACE(Style, X, Y, W, H), StyleEnd(Style)
// A raised panel: the panel colour, half see-through, round corners.
#define VEXO_PANEL(Style, X, Y, W, H) \
  VEXO_PLACE(Style, X, Y, W, H), VEXO_FILL(Style, kPanel), StyleValue(Style, 329, kPanelAlpha), StyleEnd(Style)
// A text at a place: size, colour, left-aligned.
#define VEXO_LABEL(Style, X, Y, W, H, Size, Colour) \
  VEXO_PLACE(Style, X, Y, W, H), VEXO_TEXT(Style, Size, Colour, 0), StyleEnd(Style)
// Height 24, size 16 and the accent colour are fixed here, so the headings stay alike and a caller
// gives just the place and the width. X and Y count from the enclosing block, not from the screen,
// which is why several headings sit at 0, 0. The expansion ends in VEXO_LABEL's StyleEnd, so no
// row can be added after it for the same style; a text that needs one more property is spelled out
// with VEXO_PLACE, VEXO_TEXT and its own StyleEnd, as 0xB082 does to set 330.
#define VEXO_HEADING(Style, X, Y, W) VEXO_LABEL(Style, X, Y, W, 24, 16, kAccentCyan)

// A placed text button with the bar buttons' look.
#define VEXO_BUTTON(Style, X, Y, W, H, Size) StyleValue(Style, 301, X), StyleValue(Style, 302, Y), VEXO_BAR_BUTTON(Style, W, H, Size)

// A boot row of one icon class: the option's name on a field that lights when focused.
#define VEXO_BOOT_ROW(Style)                                                                                \
  StyleValue(Style, 303, 300), StyleValue(Style, 304, 34), VEXO_TEXT(Style, 13, kText, 0),                 \
      StyleValue(Style, 314, kText), StyleValue(Style, 316, kAccentCyan), StyleValue(Style, 317, kAccentCyan), \
      StyleValue(Style, 342, 12), StyleValue(Style, 1005, kFieldFill), StyleValue(Style, 1006, kRowFocused),  \
      StyleValue(Style, 1007, kFieldFill), StyleValue(Style, 1008, kRowHovered), StyleValue(Style, 1009, kRowFocused), \
      StyleEnd(Style)

// A style is a run of rows with one id, closed by StyleEnd; extra rows must stand before that end,
// and kStyleTableEnd stays last. Ids need not rise (0xB079 follows 0xB07D), but the root comes
// first. Sizes depend on each other: the columns start at 16, 346 and 676 with gaps of 6 (16 + 324
// = 340, 346 + 324 = 670), and the fan panel spans the first two (16 + 654 = 670). In the right
// column the tuning section takes 228, a gap 2 and the boot section 311, which fills the 541 of
// 0xB05A, so growing one means shrinking the other.
constexpr StyleRow kDashboardStyleTable[] = {
    // The root (its own one-second timer) and the full-screen layer.
    VEXO_PLACE(0xB000, 0, 0, 1024, 768), StyleValue(0xB000, 354, 10), StyleValue(0xB000, 353, 8),
    VEXO_FILL(0xB000, kGround), StyleEnd(0xB000),
    VEXO_BOX(0xB001, 0, 0, 1024, 768),
    VEXO_PLACE(0xB002, 0, 0, 1024, 768), StyleValue(0xB002, 372, kDashboardBackgroundImage), StyleEnd(0xB002),
    VEXO_PLACE(0xB003, 0, 0, 1024, 75), StyleValue(0xB003, 372, kFrameGlowImageId), StyleEnd(0xB003),
    VEXO_BOX(0xB004, 22, 7, 89, 35),
    VEXO_PLACE(0xB005, 126, 19, 360, 19), StyleValue(0xB005, 372, kFrameTitleImageId), StyleEnd(0xB005),
    // The top bar.
    VEXO_BOX(0xB008, 0, 0, 1024, 80),
    VEXO_BOX(0xB009, 18, 43, 170, 36),
    VEXO_PLACE(0xB00A, 0, 0, 170, 30), VEXO_TEXT(0xB00A, 12, kText, 0), StyleEnd(0xB00A),
    VEXO_PLACE(0xB00B, 196, 46, 1, 20), VEXO_FILL(0xB00B, kFieldBorder), StyleEnd(0xB00B),
    VEXO_PLACE(0xB00C, 0, 74, 1024, 2), VEXO_FILL(0xB00C, kAccentCyan), StyleValue(0xB00C, 329, 120), StyleEnd(0xB00C),
    VEXO_PLACE(0xB00D, 600, 46, 424, 20), StyleValue(0xB00D, 346, 16), StyleEnd(0xB00D),
    VEXO_BAR_BUTTON(0xB012, 120, 18, 11), VEXO_BAR_BUTTON(0xB016, 120, 18, 11), VEXO_BAR_BUTTON(0xB017, 130, 18, 11),
    // The information column.
    VEXO_PANEL(0xB01A, 16, 86, 324, 380),
    VEXO_BOX(0xB01B, 12, 8, 300, 126),
    VEXO_HEADING(0xB01C, 0, 0, 300), VEXO_LABEL(0xB01D, 0, 30, 300, 20, 12, kText),
    VEXO_LABEL(0xB01E, 0, 52, 300, 20, 12, kText), VEXO_LABEL(0xB01F, 0, 74, 300, 20, 12, kTextValue),
    VEXO_LABEL(0xB020, 0, 96, 300, 20, 12, kTextValue),
    VEXO_BOX(kStyleTemperatureRow, 12, 138, 300, 128),
    VEXO_HEADING(0xB022, 0, 0, 300),
    VEXO_PLACE(kStyleTemperatureChart, 0, 30, 200, 80), StyleValue(kStyleTemperatureChart, 389, kAccentCyan),
    VEXO_FILL(kStyleTemperatureChart, kFieldFillDisabled), StyleEnd(kStyleTemperatureChart),
    VEXO_LABEL(kStyleTemperatureText, 210, 56, 90, 30, 22, kText),
    VEXO_BOX(kStyleReadoutRow, 12, 280, 300, 90),
    VEXO_LABEL(0xB026, 0, 0, 140, 20, 10, kLabelGrey), VEXO_LABEL(0xB027, 0, 22, 140, 28, 18, kText),
    VEXO_LABEL(0xB028, 146, 0, 154, 20, 10, kLabelGrey), VEXO_LABEL(0xB029, 146, 22, 154, 28, 18, kText),
    // The memory and storage column.
    VEXO_PANEL(0xB02B, 346, 86, 324, 380),
    VEXO_BOX(0xB02C, 12, 8, 300, 150),
    VEXO_HEADING(0xB02D, 0, 0, 300),
    VEXO_LABEL(0xB02E, 0, 28, 300, 15, 11, kTextValue), VEXO_LABEL(0xB02F, 0, 43, 300, 15, 11, kTextValue),
    VEXO_LABEL(0xB030, 0, 58, 300, 15, 11, kTextValue), VEXO_LABEL(0xB031, 0, 73, 300, 15, 11, kTextValue),
    VEXO_LABEL(0xB032, 0, 88, 300, 15, 11, kTextValue), VEXO_LABEL(0xB033, 0, 103, 300, 15, 11, kTextValue),
    VEXO_LABEL(0xB034, 0, 118, 300, 15, 11, kTextValue), VEXO_LABEL(0xB035, 0, 133, 300, 15, 11, kTextValue),
    VEXO_BOX(0xB037, 12, 160, 300, 56),
    VEXO_HEADING(0xB038, 0, 2, 100),
    VEXO_PLACE(kStyleProfileDropDown, 110, 0, 150, 26), VEXO_TEXT(kStyleProfileDropDown, 12, kText, 0),
    StyleValue(kStyleProfileDropDown, 314, kAccentCyan), StyleValue(kStyleProfileDropDown, 316, kAccentCyan),
    StyleValue(kStyleProfileDropDown, 1005, kFieldFill), StyleValue(kStyleProfileDropDown, 1006, kRowFocused),
    StyleValue(kStyleProfileDropDown, 1007, kFieldFill), StyleValue(kStyleProfileDropDown, 1008, kRowHovered),
    StyleValue(kStyleProfileDropDown, 1009, kRowFocused), StyleEnd(kStyleProfileDropDown),
    VEXO_LABEL(kStyleProfileText, 0, 32, 300, 20, 12, kTextValue),
    VEXO_BOX(0xB03B, 12, 220, 300, 154),
    VEXO_HEADING(0xB036, 0, 0, 300),
    VEXO_PLACE(kSataListKey, 0, 28, 300, 126), StyleValue(kSataListKey, 346, 0), StyleEnd(kSataListKey),
    StyleValue(0xB03D, 303, 300), StyleValue(0xB03D, 304, 18), VEXO_TEXT(0xB03D, 11, kTextValue, 0), StyleEnd(0xB03D),
    // The fan column: the rows two a line, the CPU fan's curve on its ground.
    VEXO_PANEL(0xB04D, 16, 472, 654, 230),
    VEXO_HEADING(0xB04E, 12, 6, 300),
    VEXO_BOX(0xB04F, 12, 34, 356, 190),
    VEXO_PLACE(kStyleFanList, 0, 0, 356, 190), StyleValue(kStyleFanList, 346, 2), StyleEnd(kStyleFanList),
    VEXO_BOX(kStyleFanRow, 0, 0, 175, 44),
    VEXO_BOX(kStyleFanIcon, 4, 6, 31, 31),
    VEXO_LABEL(kStyleFanLabel, 42, 3, 130, 18, 11, kLabelGrey),
    VEXO_LABEL(kStyleFanValue, 42, 21, 130, 20, 14, kText),
    VEXO_HEADING(0xB051, 371, 4, 140),
    VEXO_PLACE(0xB056, 371, 29, 270, 169), VEXO_FILL(0xB056, kFieldFillDisabled), StyleEnd(0xB056),
    VEXO_PLACE(kStyleFanChart, 371, 29, 270, 169), StyleValue(kStyleFanChart, 389, kAccentMagenta),
    StyleValue(kStyleFanChart, 364, 17), StyleValue(kStyleFanChart, 365, 13), StyleEnd(kStyleFanChart),
    VEXO_BUTTON(0xB058, 500, 202, 141, 24, 12),
    // The right column: the tuning section over the boot-priority section, the boot menu below.
    VEXO_BOX(0xB05A, 676, 86, 336, 541),
    VEXO_PANEL(kStyleTuningSection, 0, 0, 336, 228),
    VEXO_BOX(kStyleFirstTransition, 20, 34, 140, 104),
    VEXO_BOX(kStyleSecondTransition, 176, 34, 140, 104),
    VEXO_HEADING(0xB060, 12, 6, 312),
    VEXO_LABEL(0xB061, 12, 180, 312, 16, 10, kLabelGrey),
    VEXO_LABEL(0xB064, 20, 202, 96, 18, 11, kTextMuted), VEXO_LABEL(0xB065, 126, 202, 96, 18, 11, kTextMuted),
    VEXO_LABEL(0xB066, 232, 202, 96, 18, 11, kTextMuted),
    VEXO_BUTTON(kStyleTuningTitle, 60, 144, 216, 32, 18),
    VEXO_PLACE(0xB06E, 20, 144, 36, 32), VEXO_FILL(0xB06E, kFieldFill), StyleValue(0xB06E, 372, kTuningPrevImage),
    StyleValue(0xB06E, 399, 1), StyleEnd(0xB06E),
    VEXO_PLACE(0xB06F, 280, 144, 36, 32), VEXO_FILL(0xB06F, kFieldFill), StyleValue(0xB06F, 372, kTuningNextImage),
    StyleValue(0xB06F, 399, 1), StyleEnd(0xB06F),
    VEXO_PANEL(kStyleBootSection, 0, 230, 336, 311),
    VEXO_HEADING(0xB071, 12, 6, 200),
    VEXO_LABEL(0xB072, 12, 30, 220, 18, 11, kLabelGrey),
    VEXO_BUTTON(0xB073, 236, 8, 90, 24, 12),
    VEXO_PLACE(kStyleBootStack, 12, 56, 312, 245), StyleValue(kStyleBootStack, 346, 4), StyleEnd(kStyleBootStack),
    VEXO_BOOT_ROW(kStyleBootRowBase + 1), VEXO_BOOT_ROW(kStyleBootRowBase + 2), VEXO_BOOT_ROW(kStyleBootRowBase + 3),
    VEXO_BOOT_ROW(kStyleBootRowBase + 5),
    VEXO_BOX(0xB075, 676, 634, 336, 66),
    VEXO_PANEL(0xB076, 0, 0, 336, 66),
    VEXO_BUTTON(0xB077, 20, 17, 296, 32, 15),
    // The bottom bar.
    VEXO_PLACE(0xB078, 0, 708, 1024, 29), VEXO_FILL(0xB078, kBarFill), StyleValue(0xB078, 407, 0),
    StyleValue(0xB078, 342, 150), StyleValue(0xB078, 344, 40), StyleEnd(0xB078),
    VEXO_BAR_BUTTON(0xB07A, 150, 26, 14), VEXO_BAR_BUTTON(0xB07B, 150, 26, 14), VEXO_BAR_BUTTON(0xB07C, 150, 26, 14),
    VEXO_BAR_BUTTON(0xB07D, 150, 26, 14),
    StyleValue(0xB079, 303, 3), StyleValue(0xB079, 304, 24), VEXO_FILL(0xB079, kFieldBorder), StyleEnd(0xB079),
    // The FAQ panel above the bottom bar's FAQ button.
    VEXO_BOX(0xB07E, 700, 609, 300, 100),
    VEXO_PLACE(0xB07F, 0, 0, 300, 100), VEXO_FILL(0xB07F, 0xFFFFFFFF), StyleValue(0xB07F, 329, 0x80), StyleEnd(0xB07F),
    VEXO_BOX(0xB080, 0, 0, 300, 100),
    VEXO_PLACE(0xB081, 10, 10, 81, 81), StyleValue(0xB081, 372, kDashboardFaqImage), StyleEnd(0xB081),
    VEXO_PLACE(0xB082, 101, 10, 190, 80), VEXO_TEXT(0xB082, 12, 0xFF000000, 0), StyleValue(0xB082, 330, 1),
    StyleEnd(0xB082),
    toolkit::kStyleTableEnd,
};
// Ties the literal 0xB000 in the first row to kDashboardRootKey, which is declared elsewhere. The
// build stops if another style is placed ahead of the root or if the key is changed without the
// table, instead of the mismatch showing up on screen. Just the first row is compared, so the
// root's remaining rows and the other literal ids have no such check and must be kept in step by
// hand. The test can run at build time because the table is constexpr.
static_assert(kDashboardStyleTable[0].StyleId == kDashboardRootKey);

#undef VEXO_BOX
#undef VEXO_PANEL
#undef VEXO_LABEL
#undef VEXO_HEADING
#undef VEXO_BUTTON
#undef VEXO_BOOT_ROW

}  // namespace

// The array has internal linkage, so other source files reach these styles through this function
// and not by the array's name. It also has static storage: whatever the returned StyleTable refers
// to stays valid for the whole run, and a caller has nothing to free. The rows are constant, so a
// look that must change while the dashboard is open is changed on the widget or its data and not
// here; the tuning title's colours, for example, are set on the item by the tuning code.
toolkit::StyleTable DashboardStyleTable() { return kDashboardStyleTable; }

}  // namespace vexo::pages
