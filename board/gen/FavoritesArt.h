// The favourites editor's pictures, drawn with cairo in the logo's look: the ground of its three
// columns, the lines over it, the setup tree's expander and add icons, the favourites' remove
// icon, and the tree map bar's page and expand-all buttons.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <utility>
#include <vector>

namespace vexo::board {

// Each picture with its resource id.
std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawFavoritesPngs();

}  // namespace vexo::board
