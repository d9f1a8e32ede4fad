// What the dashboard keeps between its visits: its page and FAQ panel, the readout position,
// the last fan readings, the tuning mode shown and picked, the boot rows of the priority list
// and the list's layout. The edited boot order and the picked tuning mode that the save paths
// apply are gPages.DashboardBootOrder and gPages.DashboardTuningMode.
#pragma once

#include <uefi/FanRecord.h>
#include <uefi/Uefi.h>

#include <vector>

#include "pages/builder/PageBuilder.h"
#include "pages/savechanges/SaveChangesState.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

inline constexpr UINTN kFanSpeedSlots = 23;  // board items 0-22

struct DashboardState {
  StaticPage Page;
  StaticPage FaqPage;
  BOOLEAN Built = FALSE;
  UINT8 TickIndex = 0;  // the next readout of the readout table, 0-6 (7 wraps)
  UINT64 FanSpeeds[kFanSpeedSlots] = {};
  UINT8 TuningModeCount = 4;
  UINT8 ShownTuningMode = 0xFF;   // the mode whose pictures are on screen
  UINT8 TuningModePicked = 0xFF;  // the last mode the tuning buttons picked
  BOOLEAN BootPriorityExpanded = FALSE;
  BOOLEAN Shown = FALSE;
  std::vector<toolkit::LayoutNode *> FanRows;   // under the fan list
  std::vector<toolkit::LayoutNode *> BootRows;  // under the boot-priority stack
  // The order the boot rows were made from and their option numbers in shown order.
  UINT16 *BootRowsOrder = nullptr;
  UINT16 BootRowsOrderCount = 0;
  UINT16 *ShownBootOrder = nullptr;
  UINT16 ShownBootCount = 0;
  // The memory-profile drop-down: the option ids and their texts.
  EFI_STRING_ID ProfileOptions[3] = {};
  UINT16 ProfileOptionCount = 0;
  UINT16 ProfileSelected = 0;
  ListTexts ProfileTexts;
  // The CPU fan's record as the fan chart draws it.
  FAN_RECORD FanChartRecord = {};
  // The item focused when the user left, focused again on the next visit.
  toolkit::NodeDescriptor *ReturnFocus = nullptr;
};

}  // namespace vexo::pages
