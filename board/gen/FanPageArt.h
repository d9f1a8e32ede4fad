// The fan tuning page's pictures, drawn with cairo in the logo's colours: the curve points,
// the mode buttons and their track, the PWM/DC switch, the "Fan off" box, the Optimize All
// button, the curve area's grid (active and greyed) and the divider.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <utility>
#include <vector>

namespace vexo::board {

// Every picture of the page as (resource id, PNG bytes); nothing when one cannot be drawn.
std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawFanPagePngs();

}  // namespace vexo::board
