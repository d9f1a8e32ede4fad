// The advanced frame: its layout and style tables, its builders (layout, tab bar, hardware
// panel), the panel's readouts, the tool-bar and bottom-bar routines, the dashboard switch and
// the default favourites.
#pragma once

#include <uefi/Uefi.h>

#include <span>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/LayoutRecord.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::pages {

using toolkit::NodeDescriptor;

// Own keys and style ids of the frame's nodes that code finds.
inline constexpr UINT32 kFrameRootKey = 0x7000;
inline constexpr UINT32 kFrameLogoKey = 0x7004;
inline constexpr UINT32 kFrameRootSubKind = 0x10014;
inline constexpr UINT32 kStyleTabBar = 30744;
inline constexpr UINT32 kStyleTabButton = 30745;
inline constexpr UINT32 kStylePanelBody = 30755;
inline constexpr UINT32 kFrameRowCount = 36;
inline constexpr UINT32 kSubKindFormTab = 0x10004;
// The frame's pictures in the driver's image package (the board generator draws them).
inline constexpr UINT16 kFrameTitleImageId = 2600;
inline constexpr UINT16 kFrameGlowImageId = 2601;
inline constexpr UINT16 kHelpIconImageId = 2602;
inline constexpr UINT16 kPanelIconImageId = 2603;
inline constexpr UINT16 kFaqCodeImageId = 2604;

// The frame's rows (the 37th, all zero, is never built) and their own-key rules.
std::span<const LayoutRecord> AdvancedFrameLayoutTable();
std::span<const OwnKeyRule> AdvancedFrameRules();
toolkit::StyleTable AdvancedFrameStyleTable();
toolkit::StyleTable TabBarStyleTable();

// The builders: each builds into the frame's state.
EFI_STATUS BuildAdvancedFrameLayout();
VOID BuildTabBar();
VOID BuildHardwareMonitorPanel();
// The FAQ box: built with the frame, released with it; raised over the frame or sent behind it
// (its widgets made on first use).
VOID BuildAdvancedFaqPage();
VOID ReleaseAdvancedFaqPage();
VOID RaiseFaqBox(BOOLEAN Front);

// Tool-bar and bottom-bar routines (descriptor, detail: none for activation, a u16 0 on hover
// and 1 on leave).
EFI_STATUS OnLanguageButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFavoritesButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFanButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnSearchButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnLumexButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnHotKeysButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFaqButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnLastModifiedButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnDashboardButton(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnClockLabel(NodeDescriptor *Descriptor, VOID *Detail);
VOID EnterDashboard();

}  // namespace vexo::pages
