// The favourites editor's page ("My Favorite & Shortcut"): its own keys, the style ids the page
// code finds its nodes by, the dynamic rows' styles, and its table.
#pragma once

#include <uefi/HiiPackage.h>

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kFavoritesRowCount = 23;

// Style ids of the fixed rows.
inline constexpr UINT32 kFavRootStyle = 0x9800;
inline constexpr UINT32 kFavMenuListStyle = 0x9807;
inline constexpr UINT32 kFavTreeAreaStyle = 0x9809;
inline constexpr UINT32 kFavListStyle = 0x980C;
inline constexpr UINT32 kFavListAreaStyle = 0x980B;
inline constexpr UINT32 kTreeBarStyle = 0x980E;
inline constexpr UINT32 kTreePageUpStyle = 0x9810;
inline constexpr UINT32 kTreePageDownStyle = 0x9811;
inline constexpr UINT32 kTreeToggleStyle = 0x9812;
inline constexpr UINT32 kTreeToggleLabelStyle = 0x9813;
// Styles of the rows the page code adds.
inline constexpr UINT32 kFavMenuRowStyle = 0x9808;
inline constexpr UINT32 kFavPageTreeStyle = 0x980A;
inline constexpr UINT32 kFavRowStyle = 0x980D;
inline constexpr UINT32 kQuestionSubmenuStyle = 0x981E;
inline constexpr UINT32 kQuestionRowStyle = 0x981F;

// The strings the editor shows and writes.
inline constexpr EFI_STRING_ID kTreeToggleTextId = 191;  // "expand all" / "collapse all"
inline constexpr EFI_STRING_ID kFavoritesTooltipId = 521;

// The toggle's images in the image package: collapsed (normal, hovered, focused), then expanded.
inline constexpr UINT16 kExpandAllImages[3] = {522, 523, 524};
inline constexpr UINT16 kCollapseAllImages[3] = {525, 526, 527};

const StaticPageTable &FavoritesPageTable();
// The styles of the rows BuildFavoritesPage and the trees add (the page's style table).
toolkit::StyleTable FavoritesStyleTable();

}  // namespace vexo::pages
