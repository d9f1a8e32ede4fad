// The board's flash part: the image its flash driver last wrote, kept in a store file beside
// the variable store ("<variable store>.flash") so the next boot runs it; a platform without
// a variable-store file keeps it in memory for that boot only.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "Platform.h"

namespace vexo::board {

std::optional<std::vector<UINT8>> ReadBoardFlash(host::Platform &platform);
EFI_STATUS WriteBoardFlash(host::Platform &platform, std::span<const UINT8> image);

}  // namespace vexo::board
