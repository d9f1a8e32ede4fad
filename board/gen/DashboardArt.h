// The dashboard's pictures, drawn with cairo in the logo's look: the screen's ground, the
// tuning modes' two pictures each, the tuning arrows, the pump icon and the fill under the
// temperature chart.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <utility>
#include <vector>

namespace vexo::board {

inline constexpr UINT16 kDashboardGroundId = 2586;
inline constexpr UINT16 kTuningPrevId = 2588;
inline constexpr UINT16 kTuningNextId = 2589;
inline constexpr UINT16 kPumpIconId = 2585;
inline constexpr UINT16 kDashboardFaqId = 2573;
inline constexpr UINT16 kChartFillId = 1838;
inline constexpr UINT16 kTuningFirstId = 1800;   // modes 0-3: 1800-1803
inline constexpr UINT16 kTuningSecondId = 1796;  // modes 0-3: 1796-1799
inline constexpr int kTuningPictureWidth = 140, kTuningPictureHeight = 104;

// Every dashboard picture with its resource id.
std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawDashboardPngs();

}  // namespace vexo::board
