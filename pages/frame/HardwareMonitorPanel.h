// The frame's hardware-monitor panel: its three sections of label and value rows (CPU, memory,
// voltage), and the readouts that refresh one value per tick.
#pragma once

#include <uefi/Uefi.h>

#include <span>

namespace vexo::pages {

inline constexpr UINT32 kPanelTitleRow = 30756;
inline constexpr UINT32 kPanelTitleLabel = 30759;
inline constexpr UINT32 kPanelItemRow = 30760;
inline constexpr UINT32 kPanelItemRowWide = 30761;
inline constexpr UINT32 kPanelItemLabel = 30762;
inline constexpr UINT32 kPanelItemLabelWide = 30763;
inline constexpr UINT32 kPanelItemValue = 30764;
inline constexpr UINT32 kPanelItemValueWide = 30765;
inline constexpr UINT32 kPanelSeparator = 30766;
inline constexpr UINT8 kInfoReadoutCount = 11;

// A row of a section: the board item, its label and its value string.
struct HardwareMonitorRow {
  UINT32 BoardItem;
  UINT16 LabelStringId;
  UINT16 ValueStringId;
  UINT32 Reserved;  // 4
};
static_assert(sizeof(HardwareMonitorRow) == 12);

struct InfoReadout {
  UINT32 BoardItem;  // of GetBoardItemText
  UINT16 LabelStringId;
  UINT16 ValueStringId;
};
static_assert(sizeof(InfoReadout) == 8);

std::span<const InfoReadout> InfoReadoutTable();

}  // namespace vexo::pages
