// The dashboard: the one-screen setup page with the board's facts, the live readouts and
// charts, the tuning mode, the memory profile and the boot priority. Its tables, builders,
// tick, tuning, memory-profile and boot-priority routines, and its buttons.
#pragma once

#include <uefi/Uefi.h>

#include <span>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/LayoutRecord.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::pages {

using toolkit::NodeDescriptor;

// Own keys, style ids and sub-kinds that code finds.
inline constexpr UINT32 kDashboardRootKey = 0xB000;
inline constexpr UINT32 kDashboardLogoKey = 0xB004;
inline constexpr UINT32 kDashboardRowCount = 92;
inline constexpr UINT32 kDashboardRootSubKind = 0x1001A;
inline constexpr UINT32 kDashboardChartSubKind = 0x10019;
inline constexpr UINT32 kSataListKey = 0xB03C;
inline constexpr UINT32 kStyleTemperatureRow = 0xB821;
inline constexpr UINT32 kStyleTemperatureChart = 0xB823;
inline constexpr UINT32 kStyleTemperatureText = 0xB824;
inline constexpr UINT32 kStyleReadoutRow = 0xB825;
inline constexpr UINT32 kStyleProfileDropDown = 0xB83A;
inline constexpr UINT32 kStyleProfileText = 0xB83B;
inline constexpr UINT32 kStyleFanList = 0xB84C;
inline constexpr UINT32 kStyleFanRow = 0xB84D;
inline constexpr UINT32 kStyleFanIcon = 0xB84E;
inline constexpr UINT32 kStyleFanLabel = 0xB84F;
inline constexpr UINT32 kStyleFanValue = 0xB850;
inline constexpr UINT32 kStyleFanChart = 0xB853;
inline constexpr UINT32 kStyleTuningSection = 0xB858;
inline constexpr UINT32 kStyleSecondTransition = 0xB85B;
inline constexpr UINT32 kStyleFirstTransition = 0xB85F;
inline constexpr UINT32 kStyleTuningTitle = 0xB869;
inline constexpr UINT32 kStyleBootSection = 0xB86C;
inline constexpr UINT32 kStyleBootStack = 0xB870;
inline constexpr UINT32 kStyleBootRowBase = 47228;  // plus the option's icon class
inline constexpr UINT32 kSubKindBootRow = 0x10054;
inline constexpr UINT32 kSubKindBootStack = 0x10053;

// Pictures of the driver's image package that the page names.
inline constexpr UINT16 kStillFanImage = 1837;
inline constexpr UINT16 kPumpImage = 2585;
inline constexpr UINT16 kDashboardFaqImage = 2573;
inline constexpr UINT16 kDashboardBackgroundImage = 2586;
inline constexpr UINT16 kTuningPrevImage = 2588;
inline constexpr UINT16 kTuningNextImage = 2589;
// The tuning pictures of modes 0-3: the first and the second transition image.
inline constexpr UINT16 kTuningFirstImages = 1800;
inline constexpr UINT16 kTuningSecondImages = 1796;

// One readout the tick refreshes: its board item, label and value strings.
struct DashboardReadout {
  UINT32 BoardItem;
  UINT16 LabelStringId;
  UINT16 ValueStringId;
};
static_assert(sizeof(DashboardReadout) == 8);
inline constexpr UINTN kDashboardReadoutCount = 7;
inline constexpr UINTN kDashboardFanRowCount = 5;  // the first five readouts are the fan rows

std::span<const LayoutRecord> DashboardLayoutTable();
std::span<const OwnKeyRule> DashboardRules();
std::span<const LayoutRecord> DashboardFaqLayoutTable();
std::span<const OwnKeyRule> DashboardFaqRules();
std::span<const DashboardReadout> DashboardReadoutTable();
toolkit::StyleTable DashboardStyleTable();

// Builders (FillDashboardInfo runs them once per setup start).
EFI_STATUS BuildDashboardPage();
VOID BuildDashboardFaqPanel();
VOID BuildDashboardFanRows();
VOID PrepareDashboardFanChart();
VOID RefreshDashboardFanChart();
// The node of the dashboard with the style id, or null before the page stands.
toolkit::LayoutNode *DashboardNodeById(UINT32 StyleId);
// The "Setup" byte 246 that hides the SATA list's rows (FALSE when it cannot be read).
BOOLEAN SataRowsHidden();

// Live parts.
VOID UpdateFanIcons(BOOLEAN Animate);

// Tuning mode.
UINT8 ReadDashboardTuningMode();
VOID UpdateTuningModeView();
EFI_STATUS NextTuningMode(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS PrevTuningMode(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS NextTuningModeButton(NodeDescriptor *Descriptor, VOID *Detail);

// Memory profile.
VOID FillMemoryProfileRecord();
VOID UpdateMemoryProfileView(BOOLEAN Reset);
EFI_STATUS OnMemoryProfileChosen(NodeDescriptor *Descriptor, VOID *Detail);

// Boot priority.
VOID BuildBootPriorityPanel();
VOID FreeBootPriorityRows(toolkit::LayoutNode *Panel);
EFI_STATUS ToggleBootPriorityView(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnBootPriorityEvent(NodeDescriptor *Descriptor, VOID *Detail);

// Buttons.
EFI_STATUS OnDashboardDefault(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnDashboardSaveButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnDashboardBootMenuButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnDashboardFanButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnDashboardAdvancedButton(NodeDescriptor *Descriptor, VOID *Detail);
// Raises the dashboard's FAQ panel (its widgets made on first use) or sends it back.
VOID RaiseDashboardFaq(BOOLEAN Front);
VOID ShowDashboardFaq();

// The descriptor of the item the focus is on, or null.
NodeDescriptor *FocusedItemDescriptor();
VOID ReleaseDashboard();
BOOLEAN IsDashboardFaqButton(NodeDescriptor *Descriptor);

}  // namespace vexo::pages
