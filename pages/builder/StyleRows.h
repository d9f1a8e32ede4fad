// Style-table rows the frame and the dashboard share: a place, a fill in every look, a text in
// the setup font, and a bar button (white text turning cyan, a faint band when focused or
// hovered, reporting the pointer coming and going). Geometry on the 1024 x 768 grid.
#pragma once

#include "pages/dialogs/DialogStyleRows.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/style/Palette.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::pages {

inline constexpr UINT32 kLabelGrey = 0xFF9FA0A0;  // the labels of readouts
inline constexpr UINT32 kBarFill = 0xFF0F1E3C;    // the bottom bar

}  // namespace vexo::pages

#define VEXO_PLACE(Style, X, Y, W, H)                                                                        \
  ::vexo::toolkit::StyleValue(Style, 301, X), ::vexo::toolkit::StyleValue(Style, 302, Y),                    \
      ::vexo::toolkit::StyleValue(Style, 303, W), ::vexo::toolkit::StyleValue(Style, 304, H)

#define VEXO_FILL(Style, Colour) VEXO_DIALOG_FILL(Style, Colour)

#define VEXO_TEXT(Style, Size, Colour, Placement)                                                            \
  ::vexo::toolkit::StyleValue(Style, 305, Colour), ::vexo::toolkit::StyleValue(Style, 310, Size),            \
      ::vexo::toolkit::StyleValue(Style, 312, Placement),                                                    \
      ::vexo::toolkit::StyleGuid(Style, 309, ::vexo::toolkit::kGuiFontGuids[0])

// A fill of no colour (0 would keep the look's own grey).
#define VEXO_CLEAR_FILL 0x01000000u

#define VEXO_BAR_BUTTON(Style, W, H, Size)                                                                   \
  ::vexo::toolkit::StyleValue(Style, 303, W), ::vexo::toolkit::StyleValue(Style, 304, H),                    \
      VEXO_TEXT(Style, Size, ::vexo::toolkit::palette::kText, 1), ::vexo::toolkit::StyleValue(Style, 401, 1), \
      ::vexo::toolkit::StyleValue(Style, 314, ::vexo::toolkit::palette::kAccentCyan),                        \
      ::vexo::toolkit::StyleValue(Style, 315, ::vexo::toolkit::palette::kTextMuted),                         \
      ::vexo::toolkit::StyleValue(Style, 316, ::vexo::toolkit::palette::kAccentCyan),                        \
      ::vexo::toolkit::StyleValue(Style, 317, ::vexo::toolkit::palette::kAccentCyan),                        \
      ::vexo::toolkit::StyleValue(Style, 393, 1), ::vexo::toolkit::StyleValue(Style, 1005, VEXO_CLEAR_FILL), \
      ::vexo::toolkit::StyleValue(Style, 1006, ::vexo::toolkit::palette::kRowHovered),                       \
      ::vexo::toolkit::StyleValue(Style, 1007, VEXO_CLEAR_FILL),                                             \
      ::vexo::toolkit::StyleValue(Style, 1008, ::vexo::toolkit::palette::kRowHovered),                       \
      ::vexo::toolkit::StyleValue(Style, 1009, ::vexo::toolkit::palette::kRowHovered), ::vexo::toolkit::StyleEnd(Style)
