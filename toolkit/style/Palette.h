// The one palette of the graphical setup, taken from the board's logo: a deep navy ground,
// a cyan-to-magenta accent, white text and soft translucent whites for rows and frames. Every
// style table draws from these names.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit::palette {

inline constexpr UINT32 kGround = 0xFF0B1730;        // deep navy screen ground
inline constexpr UINT32 kPanel = 0xFF13244A;         // raised panels and popups
inline constexpr UINT32 kAccentCyan = 0xFF1CECFE;    // focus, headings, the accent's start
inline constexpr UINT32 kAccentMagenta = 0xFFE040FB; // the accent's end, pressed looks
inline constexpr UINT32 kText = 0xFFFFFFFF;          // white text
inline constexpr UINT32 kTextMuted = 0xFF727271;     // prompts of rows that are not focused
inline constexpr UINT32 kTextValue = 0xFFB8C4DC;     // read-only values
inline constexpr UINT32 kTextDisabled = 0xFF5C6680;  // greyed-out rows
inline constexpr UINT32 kRowFocused = 0x55FFFFFF;    // a focused row's band
inline constexpr UINT32 kRowHovered = 0x20FFFFFF;    // a hovered row's band
inline constexpr UINT32 kFieldFill = 0x33FFFFFF;     // the fill of an edit field
inline constexpr UINT32 kFieldFillDisabled = 0x0CFFFFFF;
inline constexpr UINT32 kFieldBorder = 0x80FFFFFF;
inline constexpr UINT32 kShadow = 0x66000000;        // soft shadows
inline constexpr UINT32 kNone = 0x00000000;          // a look that keeps the colour

}  // namespace vexo::toolkit::palette
