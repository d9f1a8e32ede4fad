// The messages an item sends to its nearest container (the nearest ancestor view with a
// widget): focus and hover of a child, and the navigation keys it turned into messages.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

inline constexpr UINT32 kMessageChildChanged = 3;
inline constexpr UINT32 kMessageIgnored = 36865;
inline constexpr UINT32 kMessageShowFocused = 36876;  // make the focused view visible
inline constexpr UINT32 kMessageChildFocused = 65537;
inline constexpr UINT32 kMessageChildUnfocused = 65538;
inline constexpr UINT32 kMessageChildHovered = 65539;
inline constexpr UINT32 kMessageChildUnhovered = 65540;
inline constexpr UINT32 kMessageLookChanged = 65545;  // a child changed its look

inline constexpr UINT32 kMessageNavigateLeft = 36870;
inline constexpr UINT32 kMessageNavigateRight = 36871;
inline constexpr UINT32 kMessageNavigateUp = 36872;
inline constexpr UINT32 kMessageNavigateDown = 36873;
inline constexpr UINT32 kMessageNavigateTab = 36877;
inline constexpr UINT32 kMessageNavigatePageUp = 36880;
inline constexpr UINT32 kMessageNavigatePageDown = 36881;
inline constexpr UINT32 kMessageNavigateHome = 36882;
inline constexpr UINT32 kMessageNavigateEnd = 36883;

// The navigation message of a key action, or 0 for an action an item does not handle.
UINT32 NavigationMessageForAction(UINT32 Action);

}  // namespace vexo::toolkit
