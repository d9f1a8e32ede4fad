// The edit box's page: its own keys, sub-kinds and table.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kEditBoxRootKey = 0x9000;
inline constexpr UINT32 kEditBoxTitleKey = 0x9004;
inline constexpr UINT32 kEditBoxPromptKey = 0x9005;
inline constexpr UINT32 kEditBoxFieldKey = 0x9006;
inline constexpr UINT32 kEditBoxFieldStyle = 40966;

const StaticPageTable &EditBoxPageTable();

}  // namespace vexo::pages
