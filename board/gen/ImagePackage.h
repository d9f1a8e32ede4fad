// The board's image resource package: the front end's pictures by resource id, served by the
// board's resource package reader while the graphical session has it registered.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <vector>

namespace vexo::board {

// Resource ids of the package (the front end names them).
inline constexpr UINT16 kArrowCursorId = 2560;
inline constexpr UINT16 kHandCursorId = 2561;

std::optional<std::vector<UINT8>> BuildImagePackage();

}  // namespace vexo::board
