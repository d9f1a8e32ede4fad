// Geometry is on the 1024 x 768 grid, relative to the parent row.
#include "pages/fans/FanTuningLayout.h"

#include <iterator>

#include "pages/builder/StyleRows.h"
#include "pages/dialogs/DialogStyleRows.h"
#include "pages/fans/FanTuningPage.h"
#include "toolkit/images/ImagePackage.h"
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

// The value kind of the rows that show a string, converted once here because labels and text
// buttons share it.
constexpr UINT32 kText = Code(ValueKind::Text);
// Used by the PWM/DC row alone. That row has no string; what it shows is the byte in its block.
constexpr UINT32 kSwitchValue = 107;

// A row gives its routine, text number, value kind, widget kind, parent key, own key and style.
// Here each parent stands above the rows that name its key. The two veil rows can share a key
// because no row names it as parent. The five mode buttons share OnFanModeChosen, which tells them
// apart by the mode number BuildFanTuningPage puts in their blocks. Fan buttons and curve editors
// are not listed: FillFanTuningPage adds them under the nodes it finds by styles 43014 and 43021,
// so those two numbers must stay the same in both places.
constexpr LayoutRecord kFanTuningLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), 0, kFanRootKey, 43008},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFanRootKey, kFanVeilKey, 43009},  // dimming
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFanRootKey, kFanVeilKey, 43010},  // band
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFanRootKey, kFanBackgroundActiveKey, kFanBackgroundActiveStyle},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFanRootKey, kFanBackgroundInactiveKey, kFanBackgroundInactiveStyle},
    {nullptr, 234, kText, Code(WidgetKind::TextLabel), kFanRootKey, 0xA01D, 43083},  // "Tavo-Fan Control"
    {nullptr, 235, kText, Code(WidgetKind::TextLabel), kFanRootKey, 0xA01E, 43084},  // the instructions
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kFanRootKey, kFanColumnKey, 43013},
    {OptimizeAllFans, 243, kText, Code(WidgetKind::Button), kFanColumnKey, kFanOptimizeKey, 43015},
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kFanColumnKey, 0xA008, 43016},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFanRootKey, 0xA00A, 43018},  // divider
    {nullptr, 0, 0, Code(WidgetKind::VerticalListContainer), kFanColumnKey, kFanListKey, 43014},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kFanRootKey, kFanSwitchBarKey, kFanSwitchBarStyle},
    {OnPwmDcToggled, 0, kSwitchValue, Code(WidgetKind::ToggleSwitch), kFanSwitchBarKey, kFanPwmDcKey, kFanPwmDcStyle},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kFanRootKey, kFanEditorsKey, 43021},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kFanRootKey, kFanControlsKey, 43022},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kFanControlsKey, kFanModeBarKey, 43023},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFanModeBarKey, 0xA010, 43024},  // slider track
    {OnFanModeChosen, 236, kText, Code(WidgetKind::Button), kFanModeBarKey, 0xA011, 43025},  // "Standard"
    {OnFanModeChosen, 237, kText, Code(WidgetKind::Button), kFanModeBarKey, 0xA012, 43026},  // "Silent"
    {OnFanModeChosen, 238, kText, Code(WidgetKind::Button), kFanModeBarKey, 0xA013, 43027},  // "Turbo"
    {OnFanModeChosen, 239, kText, Code(WidgetKind::Button), kFanModeBarKey, 0xA014, 43028},  // "Full Speed"
    {OnFanModeChosen, 240, kText, Code(WidgetKind::Button), kFanModeBarKey, 0xA015, 43029},  // "Manual"
    {OnFanOffToggled, 0, 0, Code(WidgetKind::ImageButton), kFanModeBarKey, kFanOffButtonKey, kFanOffButtonStyle},
    {nullptr, 245, kText, Code(WidgetKind::TextLabel), kFanModeBarKey, kFanOffLabelKey, kFanOffLabelStyle},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kFanControlsKey, kFanButtonBarKey, 43032},
    {UndoFanTuning, 241, kText, Code(WidgetKind::Button), kFanButtonBarKey, kFanUndoKey, kFanUndoStyle},
    {ApplyFanTuning, 244, kText, Code(WidgetKind::Button), kFanButtonBarKey, kFanApplyKey, kFanApplyStyle},
    {ExitFanTuningPage, 190, kText, Code(WidgetKind::Button), kFanButtonBarKey, kFanExitKey, 43082},
};
// A row added or removed without changing kFanTuningRowCount in the header stops the build here.
static_assert(std::size(kFanTuningLayoutTable) == kFanTuningRowCount);

// Named twice, in the root's own rule and in kFanTuningPage below; the two must agree.
constexpr UINT32 kRootSubKind = 0x1001B;
// Shared by the buttons that run a routine from the layout table, the fan-off image button among
// them.
constexpr UINT32 kActionSubKind = 0x10015;  // its routine is the notify routine
// The byte is 1 for DC and 0 for PWM, the reverse of the control type numbers. ShowEditorType
// writes it and OnPwmDcToggled reads it back.
constexpr UINT32 kSwitchSubKind = 0x41003;  // the byte value, then the change routine
// For the three labels, which have a string but no routine.
constexpr UINT32 kTextSubKind = 0x10013;

// Rules are tied to rows by own key; plain containers, pictures and the separator line have none.
// The third column is TRUE for the rows that carry a text number and FALSE for the root, the
// fan-off button and the switch, which have 0 there. The fourth is TRUE for the root and the
// switch, and the fifth for the rows of kActionSubKind. A further text button would follow the
// line of kFanUndoKey. The page code reaches the blocks of the mode buttons and the switch through
// their descriptors, to store a mode number or the switch byte.
constexpr OwnKeyRule kFanTuningRules[] = {
    {kFanRootKey, kRootSubKind, FALSE, TRUE},
    {kFanOptimizeKey, kActionSubKind, TRUE, FALSE, TRUE},
    {0xA011, kActionSubKind, TRUE, FALSE, TRUE},
    {0xA012, kActionSubKind, TRUE, FALSE, TRUE},
    {0xA013, kActionSubKind, TRUE, FALSE, TRUE},
    {0xA014, kActionSubKind, TRUE, FALSE, TRUE},
    {0xA015, kActionSubKind, TRUE, FALSE, TRUE},
    {kFanOffButtonKey, kActionSubKind, FALSE, FALSE, TRUE},
    {kFanUndoKey, kActionSubKind, TRUE, FALSE, TRUE},
    {kFanApplyKey, kActionSubKind, TRUE, FALSE, TRUE},
    {kFanExitKey, kActionSubKind, TRUE, FALSE, TRUE},
    {kFanPwmDcKey, kSwitchSubKind, FALSE, TRUE},
    {0xA01D, kTextSubKind, TRUE, FALSE},
    {0xA01E, kTextSubKind, TRUE, FALSE},
    {kFanOffLabelKey, kTextSubKind, TRUE, FALSE},
};

}  // namespace
}  // namespace vexo::pages

// A mode button: white text, the accent when focused, four state images, activated on focus.
#define VEXO_FAN_MODE_BUTTON(Style, X)                                                                        \
  VEXO_PLACE(Style, X, 11, 80, 47), VEXO_DIALOG_FONT(Style, 14),                                              \
      ::vexo::toolkit::StyleValue(Style, 305, 0xFFFFFFFF), ::vexo::toolkit::StyleValue(Style, 314, 0xFF1CECFE), \
      ::vexo::toolkit::StyleValue(Style, 315, 0xFF727271), ::vexo::toolkit::StyleValue(Style, 372, 1034),     \
      ::vexo::toolkit::StyleValue(Style, 373, 1036), ::vexo::toolkit::StyleValue(Style, 375, 1035),           \
      ::vexo::toolkit::StyleValue(Style, 376, 1036), ::vexo::toolkit::StyleValue(Style, 392, 1),              \
      ::vexo::toolkit::StyleValue(Style, 328, 2), ::vexo::toolkit::StyleValue(Style, 312, 1),                 \
      ::vexo::toolkit::StyleValue(Style, 1024, 0x801CECFE), ::vexo::toolkit::StyleEnd(Style)

namespace vexo::pages {
namespace {

// Each style's values close with a StyleEnd and the table with kStyleTableEnd. Properties 301 to
// 304 are x, y, width and height. The active and inactive backgrounds have the same place and
// size, since ShowCurveBackground shows one and hides the other. The editors' container 43021 is
// 515 x 266, the size FillFanTuningPage's styles give each editor and 20 more each way than the
// 495 x 246 curve area. The mode buttons are 80 wide and start at 0, 83, 168, 253 and 338, so the
// last ends at 418, clear of the fan-off button at 476.
constexpr StyleRow kFanTuningStyleTable[] = {
    VEXO_PLACE(43008, 0, 0, 1024, 768), StyleValue(43008, 353, 8), StyleEnd(43008),
    VEXO_DIALOG_VEIL(43009),
    VEXO_DIALOG_BAND(43010, 94, 610),
    VEXO_PLACE(kFanBackgroundActiveStyle, 304, 233, 546, 289), StyleValue(kFanBackgroundActiveStyle, 372, 1031),
    StyleEnd(kFanBackgroundActiveStyle),
    VEXO_PLACE(kFanBackgroundInactiveStyle, 304, 233, 546, 289), StyleValue(kFanBackgroundInactiveStyle, 372, 1032),
    StyleEnd(kFanBackgroundInactiveStyle),
    VEXO_DIALOG_LABEL(43083, 130, 100, 200, 18, palette::kText),
    VEXO_DIALOG_LABEL(43084, 130, 125, 761, 16, palette::kText),
    VEXO_PLACE(43013, 133, 239, 128, 332), StyleEnd(43013),
    VEXO_PLACE(43015, 0, 0, 128, 30), VEXO_DIALOG_FONT(43015, 18), StyleValue(43015, 305, palette::kText),
    StyleValue(43015, 382, 1037), StyleValue(43015, 383, 1037), StyleValue(43015, 384, 1038), StyleEnd(43015),
    VEXO_PLACE(43016, 0, 35, 128, 10), StyleValue(43016, 305, 0xFF777777), StyleEnd(43016),
    VEXO_PLACE(43018, 269, 230, 4, 390), StyleValue(43018, 372, 768), StyleEnd(43018),
    VEXO_PLACE(43014, 0, 45, 128, 332), StyleValue(43014, 366, 1), StyleEnd(43014),
    VEXO_PLACE(kFanSwitchBarStyle, 331, 197, 496, 37), StyleEnd(kFanSwitchBarStyle),
    VEXO_PLACE(kFanPwmDcStyle, 303, 8, 188, 25), StyleValue(kFanPwmDcStyle, 398, 2),
    StyleValue(kFanPwmDcStyle, 549, 256), StyleValue(kFanPwmDcStyle, 550, 261), StyleValue(kFanPwmDcStyle, 551, 260),
    StyleValue(kFanPwmDcStyle, 552, 265), StyleValue(kFanPwmDcStyle, 553, 259), StyleValue(kFanPwmDcStyle, 554, 264),
    StyleValue(kFanPwmDcStyle, 555, 258), StyleValue(kFanPwmDcStyle, 556, 263), StyleValue(kFanPwmDcStyle, 557, 257),
    StyleValue(kFanPwmDcStyle, 558, 262), StyleEnd(kFanPwmDcStyle),
    VEXO_PLACE(43021, 325, 244, 515, 266), StyleEnd(43021),
    VEXO_PLACE(43022, 285, 555, 739, 149), StyleValue(43022, 353, 0), StyleEnd(43022),
    VEXO_PLACE(43023, 4, 4, 700, 85), StyleValue(43023, 366, 1), StyleValue(43023, 353, 3), StyleEnd(43023),
    VEXO_PLACE(43024, 39, 17, 341, 15), StyleValue(43024, 372, 1033), StyleEnd(43024),
    VEXO_FAN_MODE_BUTTON(43025, 0),
    VEXO_FAN_MODE_BUTTON(43026, 83),
    VEXO_FAN_MODE_BUTTON(43027, 168),
    VEXO_FAN_MODE_BUTTON(43028, 253),
    VEXO_FAN_MODE_BUTTON(43029, 338),
    VEXO_PLACE(kFanOffButtonStyle, 476, 36, 18, 18), StyleValue(kFanOffButtonStyle, 372, 275),
    StyleValue(kFanOffButtonStyle, 373, 276), StyleValue(kFanOffButtonStyle, 375, 273),
    StyleValue(kFanOffButtonStyle, 376, 274), StyleEnd(kFanOffButtonStyle),
    StyleValue(kFanOffLabelStyle, 301, 504), StyleValue(kFanOffLabelStyle, 302, 36), StyleValue(kFanOffLabelStyle, 303, 120),
    VEXO_DIALOG_FONT(kFanOffLabelStyle, 14), StyleValue(kFanOffLabelStyle, 305, palette::kText),
    StyleValue(kFanOffLabelStyle, 315, 0xFF727271), StyleValue(kFanOffLabelStyle, 330, 1), StyleEnd(kFanOffLabelStyle),
    VEXO_PLACE(43032, 4, 85, 711, 64), StyleValue(43032, 353, 4), StyleEnd(43032),
    VEXO_DIALOG_BUTTON(kFanUndoStyle, 14, 19),
    VEXO_DIALOG_BUTTON(kFanApplyStyle, 338, 19),
    VEXO_DIALOG_BUTTON(43082, 476, 19),
    toolkit::kStyleTableEnd,
};

// Every block is a StaticItemRoutines: the action buttons' routine is its notify routine, the
// switch keeps its byte in it.
constexpr StaticPageTable kFanTuningPage = {kFanTuningLayoutTable, kFanTuningRules, kRootSubKind,
                                            kFanTuningStyleTable, sizeof(toolkit::StaticItemRoutines)};

}  // namespace

// Hands out the one constant table, which BuildFanTuningPage uses for each rebuild. The block size
// in it has to be that of StaticItemRoutines: BlockOf in the page code turns down a smaller block,
// and the mode buttons and the switch would then do nothing.
const StaticPageTable &FanTuningPageTable() { return kFanTuningPage; }

}  // namespace vexo::pages

#undef VEXO_FAN_MODE_BUTTON
