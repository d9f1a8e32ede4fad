// The progress box's page: its own keys, sub-kinds and table.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kProgressRootSubKind = 0x10120;
inline constexpr UINT32 kProgressBarSubKind = 0x10121;

inline constexpr UINT32 kProgressRootKey = 69;
inline constexpr UINT32 kProgressTitleKey = 72;
inline constexpr UINT32 kProgressTextKey = 73;
inline constexpr UINT32 kProgressLineKey = 74;
inline constexpr UINT32 kProgressBarKey = 75;

const StaticPageTable &ProgressPageTable();

}  // namespace vexo::pages
