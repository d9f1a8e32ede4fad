// The message-box page's layout: its own keys, style ids and table.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kMessageBoxRootSubKind = 0x10100;
inline constexpr UINT32 kDriverTextSubKind = 0x10030;

inline constexpr UINT32 kMessageBoxRootKey = 62;
inline constexpr UINT32 kMessageBoxTitleKey = 65;
inline constexpr UINT32 kMessageBoxTextKey = 66;
inline constexpr UINT32 kMessageBoxOkKey = 67;
inline constexpr UINT32 kMessageBoxCancelKey = 68;

// Style ids: the rows' own keys, and the Ok button alone (the one-button style) at x 480.
inline constexpr UINT32 kMessageBoxOkStyle = kMessageBoxOkKey;
inline constexpr UINT32 kMessageBoxCancelStyle = kMessageBoxCancelKey;
inline constexpr UINT32 kMessageBoxOkAloneStyle = 0x4300 | kMessageBoxOkKey;

const StaticPageTable &MessageBoxPageTable();

}  // namespace vexo::pages
