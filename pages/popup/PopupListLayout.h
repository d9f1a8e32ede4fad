// The popup list's page: its own keys, sub-kinds and table.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kPopupListRootSubKind = 0x10160;
inline constexpr UINT32 kPopupListSubKind = 0x1001E;

inline constexpr UINT32 kPopupRootKey = 17;
inline constexpr UINT32 kPopupTitleKey = 20;
inline constexpr UINT32 kPopupListKey = 21;
inline constexpr UINT32 kPopupOkKey = 22;
inline constexpr UINT32 kPopupCancelKey = 23;
inline constexpr UINT32 kPopupHelpKey = 27;

const StaticPageTable &PopupListPageTable();

}  // namespace vexo::pages
