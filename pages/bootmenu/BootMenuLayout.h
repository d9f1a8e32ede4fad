// The graphical boot menu's page table.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kBootMenuListKey = 0xA007;

const StaticPageTable &BootMenuPageTable();

}  // namespace vexo::pages
