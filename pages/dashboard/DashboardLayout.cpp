// The dashboard's layout: the ground and title, the top bar with the clock and the tool
// buttons, the information, memory and storage, and fan columns, the right column with the
// tuning and boot-priority sections, the bottom row; its FAQ panel and its readouts. Geometry is
// in the style table, on the 1024 x 768 grid.
#include <iterator>

#include "pages/builder/LayoutCodes.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/frame/AdvancedFrame.h"
#include "toolkit/nodes/NodeCodes.h"

namespace vexo::pages {
namespace {

using namespace layout;
using toolkit::ValueKind;
using toolkit::WidgetKind;

// Short names for widget and value kinds that the rows below use in their third and fourth
// columns.
constexpr UINT32 kChart = Code(WidgetKind::FanProfileChart);
constexpr UINT32 kTransition = Code(WidgetKind::TransitionImage);
constexpr UINT32 kOptionIndex = Code(ValueKind::OptionIndex);

// These two sub-kinds appear only in the rules table: the arrow one for the previous and next
// tuning buttons, the other for the memory profile's drop-down.
constexpr UINT32 kSubKindArrow = 0x10026;
constexpr UINT32 kSubKindDropList = 0x1002A;
// The value kind of the boot-order stack's row, the only layout row that uses it.
constexpr UINT32 kStackValueKind = 202;

// The columns are routine, string id, value kind, widget kind, parent key, own key and style id.
// Each parent stands above its children, and only the root has parent 0. Own key and style id are
// often the same number but do different work: the seven SATA rows have keys 0xB03D to 0xB043 and
// share style 0xB03D. Keys 0xB023, 0xB039, 0xB057, 0xB074 and 0xB07D are also written as numbers
// in the build and button code, so renumbering a row means changing them there too.
constexpr LayoutRecord kDashboardLayoutTable[] = {
    {nullptr, 0, 0, kPage, 0, 0xB000, 0xB000},       // the page root (its own 1 s timer)
    {nullptr, 0, 0, kPage, 0xB000, 0xB001, 0xB001},  // full-screen layer
    {nullptr, 0, 0, kImage, 0xB001, 0xB002, 0xB002},  // ground
    {nullptr, 0, 0, kImage, 0xB001, 0xB003, 0xB003},  // top glow
    {nullptr, 0, 0, kImage, 0xB001, 0xB004, 0xB004},  // logo
    {nullptr, 0, 0, kImage, 0xB001, 0xB005, 0xB005},  // title
    // The top bar: the clock and the tool buttons.
    {nullptr, 0, 0, kPage, 0xB001, 0xB008, 0xB008},
    {nullptr, 0, 0, kPage, 0xB008, 0xB009, 0xB009},
    {OnClockLabel, 0, 0, Code(WidgetKind::ClockLabel), 0xB009, 0xB00A, 0xB00A},
    {nullptr, 0, 0, kImage, 0xB008, 0xB00B, 0xB00B},  // divider
    {nullptr, 0, 0, kImage, 0xB008, 0xB00C, 0xB00C},  // accent line
    {nullptr, 0, 0, kHList, 0xB008, 0xB00D, 0xB00D},
    {OnLanguageButton, 199, kText, kButton, 0xB00D, 0xB012, 0xB012},
    {OnSearchButton, 195, kText, kButton, 0xB00D, 0xB016, 0xB016},
    {OnLumexButton, 549, kText, kButton, 0xB00D, 0xB017, 0xB017},
    // The information column.
    {nullptr, 0, 0, kPage, 0xB001, 0xB01A, 0xB01A},
    {nullptr, 0, 0, kPage, 0xB01A, 0xB01B, 0xB01B},
    {nullptr, 278, kText, kLabel, 0xB01B, 0xB01C, 0xB01C},  // "Information"
    {nullptr, 279, kText, kLabel, 0xB01B, 0xB01D, 0xB01D},  // board and firmware
    {nullptr, 280, kText, kLabel, 0xB01B, 0xB01E, 0xB01E},  // CPU name
    {nullptr, 282, kText, kLabel, 0xB01B, 0xB01F, 0xB01F},  // speed
    {nullptr, 284, kText, kLabel, 0xB01B, 0xB020, 0xB020},  // memory
    {nullptr, 0, 0, kPage, 0xB01A, 0xB021, kStyleTemperatureRow},
    {nullptr, 285, kText, kLabel, 0xB021, 0xB022, 0xB022},  // "CPU Temperature"
    {nullptr, 0, 0, kChart, 0xB021, 0xB023, kStyleTemperatureChart},
    {nullptr, 286, kText, kLabel, 0xB021, 0xB024, kStyleTemperatureText},
    {nullptr, 0, 0, kPage, 0xB01A, 0xB025, kStyleReadoutRow},
    {nullptr, 288, kText, kLabel, 0xB025, 0xB026, 0xB026},  // "VDDCR CPU Voltage"
    {nullptr, 289, kText, kLabel, 0xB025, 0xB027, 0xB027},
    {nullptr, 290, kText, kLabel, 0xB025, 0xB028, 0xB028},  // "Motherboard Temperature"
    {nullptr, 291, kText, kLabel, 0xB025, 0xB029, 0xB029},
    // The memory and storage column.
    {nullptr, 0, 0, kPage, 0xB001, 0xB02B, 0xB02B},
    {nullptr, 0, 0, kPage, 0xB02B, 0xB02C, 0xB02C},
    {nullptr, 292, kText, kLabel, 0xB02C, 0xB02D, 0xB02D},  // "DRAM Status"
    {nullptr, 294, kText, kLabel, 0xB02C, 0xB02E, 0xB02E},
    {nullptr, 296, kText, kLabel, 0xB02C, 0xB02F, 0xB02F},
    {nullptr, 298, kText, kLabel, 0xB02C, 0xB030, 0xB030},
    {nullptr, 300, kText, kLabel, 0xB02C, 0xB031, 0xB031},
    {nullptr, 302, kText, kLabel, 0xB02C, 0xB032, 0xB032},
    {nullptr, 304, kText, kLabel, 0xB02C, 0xB033, 0xB033},
    {nullptr, 306, kText, kLabel, 0xB02C, 0xB034, 0xB034},
    {nullptr, 308, kText, kLabel, 0xB02C, 0xB035, 0xB035},
    {nullptr, 0, 0, kPage, 0xB02B, 0xB037, 0xB037},
    {nullptr, 407, kText, kLabel, 0xB037, 0xB038, 0xB038},  // "K.T.L.W."
    {OnMemoryProfileChosen, 0, kOptionIndex, Code(WidgetKind::DropDown), 0xB037, 0xB039, kStyleProfileDropDown},
    {nullptr, 335, kText, kLabel, 0xB037, 0xB03A, kStyleProfileText},
    {nullptr, 0, 0, kPage, 0xB02B, 0xB03B, 0xB03B},
    {nullptr, 309, kText, kLabel, 0xB03B, 0xB036, 0xB036},  // "SATA Information"
    {nullptr, 0, 0, kVList, 0xB03B, kSataListKey, kSataListKey},
    {nullptr, 311, kText, kLabel, kSataListKey, 0xB03D, 0xB03D},
    {nullptr, 313, kText, kLabel, kSataListKey, 0xB03E, 0xB03D},
    {nullptr, 315, kText, kLabel, kSataListKey, 0xB03F, 0xB03D},
    {nullptr, 317, kText, kLabel, kSataListKey, 0xB040, 0xB03D},
    {nullptr, 319, kText, kLabel, kSataListKey, 0xB041, 0xB03D},
    {nullptr, 321, kText, kLabel, kSataListKey, 0xB042, 0xB03D},
    {nullptr, 323, kText, kLabel, kSataListKey, 0xB043, 0xB03D},
    // The fan column: the fan rows, the CPU fan's curve and the fan page's button.
    {nullptr, 0, 0, kPage, 0xB001, 0xB04D, 0xB04D},
    {nullptr, 338, kText, kLabel, 0xB04D, 0xB04E, 0xB04E},  // "FAN Profile"
    {nullptr, 0, 0, kVList, 0xB04D, 0xB04F, 0xB04F},
    {nullptr, 0, 0, kRow, 0xB04F, 0xB050, kStyleFanList},
    {nullptr, 361, kText, kLabel, 0xB04D, 0xB051, 0xB051},  // "CPU FAN"
    {nullptr, 0, 0, kImage, 0xB04D, 0xB056, 0xB056},        // the chart's ground
    {nullptr, 0, 0, kChart, 0xB04D, 0xB057, kStyleFanChart},
    {OnDashboardFanButton, 362, kText, kButton, 0xB04D, 0xB058, 0xB058},
    // The right column: tuning, boot priority and the boot menu.
    {nullptr, 0, 0, kPage, 0xB001, 0xB05A, 0xB05A},
    {nullptr, 0, 0, kPage, 0xB05A, 0xB05C, kStyleTuningSection},
    {NextTuningMode, 0, 0, kTransition, 0xB05C, 0xB063, kStyleFirstTransition},
    {NextTuningMode, 0, 0, kTransition, 0xB05C, 0xB05F, kStyleSecondTransition},
    {nullptr, 364, kText, kLabel, 0xB05C, 0xB060, 0xB060},  // "Glim System Tuning"
    {nullptr, 365, kText, kLabel, 0xB05C, 0xB061, 0xB061},  // help
    {nullptr, 367, kText, kLabel, 0xB05C, 0xB064, 0xB064},  // "Quiet"
    {nullptr, 368, kText, kLabel, 0xB05C, 0xB065, 0xB065},  // "Performance"
    {nullptr, 369, kText, kLabel, 0xB05C, 0xB066, 0xB066},  // "Energy Saving"
    {NextTuningMode, 374, kText, kButton, 0xB05C, 0xB06D, kStyleTuningTitle},
    {PrevTuningMode, 0, 0, kButton, 0xB05C, 0xB06E, 0xB06E},
    {NextTuningModeButton, 0, 0, kButton, 0xB05C, 0xB06F, 0xB06F},
    {nullptr, 0, 0, kPage, 0xB05A, 0xB070, kStyleBootSection},
    {nullptr, 375, kText, kLabel, 0xB070, 0xB071, 0xB071},  // "Boot Priority"
    {nullptr, 376, kText, kLabel, 0xB070, 0xB072, 0xB072},  // "Choose one and drag the items."
    {ToggleBootPriorityView, 377, kText, kButton, 0xB070, 0xB073, 0xB073},
    {OnBootPriorityEvent, 0, kStackValueKind, Code(WidgetKind::ScrollStackContainer), 0xB070, 0xB074, kStyleBootStack},
    {nullptr, 0, 0, kPage, 0xB05A, 0xB075, 0xB075},
    {nullptr, 0, 0, kImage, 0xB075, 0xB076, 0xB076},
    {OnDashboardBootMenuButton, 403, kText, kButton, 0xB075, 0xB077, 0xB077},
    // The bottom row.
    {nullptr, 0, 0, kRow, 0xB001, 0xB078, 0xB078},
    {OnDashboardDefault, 404, kText, kButton, 0xB078, 0xB07A, 0xB07A},
    {nullptr, 0, 0, kImage, 0xB078, 0xB079, 0xB079},
    {OnDashboardSaveButton, 405, kText, kButton, 0xB078, 0xB07B, 0xB07B},
    {nullptr, 0, 0, kImage, 0xB078, 0xB079, 0xB079},
    {OnDashboardAdvancedButton, 406, kText, kButton, 0xB078, 0xB07C, 0xB07C},
    {nullptr, 0, 0, kImage, 0xB078, 0xB079, 0xB079},
    {OnFaqButton, 529, kText, kButton, 0xB078, 0xB07D, 0xB07D},
};
// BuildDashboardPage copies this table into a stack array of kDashboardRowCount + 1 rows, looping
// over the table's own size. A row added without raising the constant would write past that array,
// so the mismatch is stopped at compile time. The table has 92 rows now.
static_assert(std::size(kDashboardLayoutTable) == kDashboardRowCount);
// The build removes the logo by this key when the board asks for it. The check ties the key to the
// fifth row, so it must be adjusted when a row is inserted above. No row names the logo as its
// parent and no rule mentions it, so its removal leaves nothing hanging.
static_assert(kDashboardLayoutTable[4].OwnKey == kDashboardLogoKey);

// Rules are tied to rows by own key, not by style id, which is why each of the seven SATA labels
// needs its own entry although they share a style. The first flag is TRUE for exactly the rows
// that carry a string id. The third is TRUE for exactly the rows with a routine, apart from the
// drop-down 0xB039 and the boot stack 0xB074, whose data blocks SetSpecialBlocks replaces after
// the build. A new row with a text or a routine needs a matching entry here; plain containers and
// most images have none.
constexpr OwnKeyRule kDashboardRules[] = {
    {0xB000, kDashboardRootSubKind, FALSE, TRUE},
    {0xB00A, kSubKindNotifyText, FALSE, FALSE, TRUE},
    {0xB05F, kSubKindNotifyText, FALSE, FALSE, TRUE},
    {0xB063, 0, FALSE, FALSE, TRUE},
    {0xB06D, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0xB073, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0xB077, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0xB07A, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0xB07B, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0xB07C, kSubKindNotifyText, TRUE, FALSE, TRUE},
    {0xB06E, kSubKindArrow, FALSE, FALSE, TRUE},
    {0xB06F, kSubKindArrow, FALSE, FALSE, TRUE},
    {0xB023, kDashboardChartSubKind, FALSE, FALSE},
    {0xB012, kSubKindToolButton, TRUE, TRUE, TRUE},
    {0xB016, kSubKindToolButton, TRUE, TRUE, TRUE},
    {0xB017, kSubKindToolButton, TRUE, TRUE, TRUE},
    {0xB058, kSubKindToolButton, TRUE, TRUE, TRUE},
    {0xB07D, kSubKindToolButton, TRUE, TRUE, TRUE},
    // The memory profile's drop-down fills itself from the page's list of profiles.
    {0xB039, kSubKindDropList, FALSE, TRUE, FALSE, 202},
    {kSataListKey, 0, FALSE, FALSE},
    {0xB074, kSubKindBootStack, FALSE, TRUE, FALSE},
    // Texts: every row with a string id and no routine.
    {0xB01C, kSubKindText, TRUE, FALSE}, {0xB01D, kSubKindText, TRUE, FALSE}, {0xB01E, kSubKindText, TRUE, FALSE},
    {0xB01F, kSubKindText, TRUE, FALSE}, {0xB020, kSubKindText, TRUE, FALSE}, {0xB022, kSubKindText, TRUE, FALSE},
    {0xB024, kSubKindText, TRUE, FALSE}, {0xB026, kSubKindText, TRUE, FALSE}, {0xB027, kSubKindText, TRUE, FALSE},
    {0xB028, kSubKindText, TRUE, FALSE}, {0xB029, kSubKindText, TRUE, FALSE}, {0xB02D, kSubKindText, TRUE, FALSE},
    {0xB02E, kSubKindText, TRUE, FALSE}, {0xB02F, kSubKindText, TRUE, FALSE}, {0xB030, kSubKindText, TRUE, FALSE},
    {0xB031, kSubKindText, TRUE, FALSE}, {0xB032, kSubKindText, TRUE, FALSE}, {0xB033, kSubKindText, TRUE, FALSE},
    {0xB034, kSubKindText, TRUE, FALSE}, {0xB035, kSubKindText, TRUE, FALSE}, {0xB038, kSubKindText, TRUE, FALSE},
    {0xB03A, kSubKindText, TRUE, FALSE}, {0xB036, kSubKindText, TRUE, FALSE}, {0xB03D, kSubKindText, TRUE, FALSE},
    {0xB03E, kSubKindText, TRUE, FALSE}, {0xB03F, kSubKindText, TRUE, FALSE}, {0xB040, kSubKindText, TRUE, FALSE},
    {0xB041, kSubKindText, TRUE, FALSE}, {0xB042, kSubKindText, TRUE, FALSE}, {0xB043, kSubKindText, TRUE, FALSE},
    {0xB04E, kSubKindText, TRUE, FALSE}, {0xB051, kSubKindText, TRUE, FALSE}, {0xB060, kSubKindText, TRUE, FALSE},
    {0xB061, kSubKindText, TRUE, FALSE}, {0xB064, kSubKindText, TRUE, FALSE}, {0xB065, kSubKindText, TRUE, FALSE},
    {0xB066, kSubKindText, TRUE, FALSE}, {0xB071, kSubKindText, TRUE, FALSE}, {0xB072, kSubKindText, TRUE, FALSE},
};

// The panel's keys carry on after the dashboard's last one, 0xB07D. Both pages are styled from the
// same table, so an id reused for a different element would pick up the other page's geometry.
constexpr UINT32 kFaqRootKey = 0xB07E;
// The panel is a page of its own, with its own root at parent 0, because the button code shows it
// by its root and then raises or lowers its view over the dashboard. Its columns are those of the
// main table. The rows are handed to the builder directly, without the copy and end row the
// dashboard uses, since none is ever left out.
constexpr LayoutRecord kDashboardFaqLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kFaqRootKey, kFaqRootKey},
    {nullptr, 0, 0, kImage, kFaqRootKey, 0xB07F, 0xB07F},
    {nullptr, 0, 0, kPage, kFaqRootKey, 0xB080, 0xB080},
    {nullptr, 0, 0, kImage, 0xB080, 0xB081, 0xB081},
    {nullptr, 530, kText, kLabel, 0xB080, 0xB082, 0xB082},  // "Search for more answers in the FAQ page."
};
// No other code here depends on this number: the builder receives a span that carries its own
// length. Adding a row means changing only this check.
static_assert(std::size(kDashboardFaqLayoutTable) == 5);

// The root's sub-kind has to agree with the 0x10100 that BuildDashboardFaqPanel passes for the
// page. The ground image 0xB07F and the container 0xB080 go without a rule.
constexpr OwnKeyRule kDashboardFaqRules[] = {
    {kFaqRootKey, 0x10100, FALSE, TRUE},
    {0xB081, kSubKindNotifyText, FALSE, FALSE},
    {0xB082, kSubKindText, TRUE, FALSE},
};

// Each entry is a reading's number, the string of its label and the string of its value. The order
// matters: BuildDashboardFanRows takes entry i for fan row i, so the fans have to come first. With
// three fan rows the page shows strings 339 and 340, 341 and 342, then 343 and 344. The last two
// entries have fixed rows in the layout instead, 0xB026 to 0xB029, so a new fan belongs before
// them.
constexpr DashboardReadout kDashboardReadoutTable[] = {
    {16, 339, 340},  // CPU fan
    {17, 341, 342},  // chassis fan 1
    {18, 343, 344},  // chassis fan 2
    {19, 345, 346},  // chassis fan 3
    {22, 359, 360},  // pump
    {5, 288, 289},   // CPU core voltage
    {7, 290, 291},   // board temperature
};
// Keeps the table in step with the count declared for other code; an entry added or dropped here
// needs the constant changed as well.
static_assert(std::size(kDashboardReadoutTable) == kDashboardReadoutCount);

}  // namespace

// The span points at a constant table that lasts as long as the program, so it can be kept, but
// not edited. A caller that wants to leave a row out works on a copy, as BuildDashboardPage does.
std::span<const LayoutRecord> DashboardLayoutTable() { return kDashboardLayoutTable; }
// The same rules serve the page with and without its logo row.
std::span<const OwnKeyRule> DashboardRules() { return kDashboardRules; }
std::span<const LayoutRecord> DashboardFaqLayoutTable() { return kDashboardFaqLayoutTable; }
std::span<const OwnKeyRule> DashboardFaqRules() { return kDashboardFaqRules; }
// Gives the whole table, voltage and board temperature included; a caller that wants only fans has
// to limit its index itself.
std::span<const DashboardReadout> DashboardReadoutTable() { return kDashboardReadoutTable; }

}  // namespace vexo::pages
