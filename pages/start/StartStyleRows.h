// Style rows the start, boot and BBS pages share: a place on the 1024 x 768 grid, the navy
// ground, a label, a picture button (its picture, and the lit picture when focused or under
// the pointer) and a text row of a list.
#pragma once

#include "pages/dialogs/DialogStyleRows.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/style/Palette.h"

namespace vexo::pages {

// A fill of no colour (0 would keep the look's own grey).
inline constexpr UINT32 kStartClear = 0x01000000;
inline constexpr UINT32 kStartTitleColour = 0xFFF08040;
// A focused row's band: the accent, half through.
inline constexpr UINT32 kStartRowFocused = 0x801CECFE;

}  // namespace vexo::pages

#define VEXO_START_PLACE(Style, X, Y, W, H)                                                                \
  ::vexo::toolkit::StyleValue(Style, 301, X), ::vexo::toolkit::StyleValue(Style, 302, Y),                  \
      ::vexo::toolkit::StyleValue(Style, 303, W), ::vexo::toolkit::StyleValue(Style, 304, H)

#define VEXO_START_GROUND(Style)                                                                           \
  VEXO_START_PLACE(Style, 0, 0, 1024, 768), VEXO_DIALOG_FILL(Style, ::vexo::toolkit::palette::kGround),    \
      ::vexo::toolkit::StyleEnd(Style)

#define VEXO_START_LABEL(Style, X, Y, W, Size, Colour)                                                     \
  ::vexo::toolkit::StyleValue(Style, 301, X), ::vexo::toolkit::StyleValue(Style, 302, Y),                  \
      ::vexo::toolkit::StyleValue(Style, 303, W), ::vexo::toolkit::StyleValue(Style, 310, Size),           \
      ::vexo::toolkit::StyleValue(Style, 305, Colour), ::vexo::toolkit::StyleValue(Style, 330, 1),         \
      ::vexo::toolkit::StyleGuid(Style, 309, ::vexo::pages::kDialogFont), ::vexo::toolkit::StyleEnd(Style)

// Image ids A (normal), B (focused), C (hovered) and D (hovered and focused: lit).
#define VEXO_START_PICTURE(Style, W, H, Image)                                                             \
  ::vexo::toolkit::StyleValue(Style, 303, W), ::vexo::toolkit::StyleValue(Style, 304, H),                  \
      ::vexo::toolkit::StyleValue(Style, 372, Image),                                                      \
      ::vexo::toolkit::StyleValue(Style, 373, Image + ::vexo::pages::kLitImageOffset),                     \
      ::vexo::toolkit::StyleValue(Style, 375, Image + ::vexo::pages::kHoverImageOffset),                   \
      ::vexo::toolkit::StyleValue(Style, 376, Image + ::vexo::pages::kLitImageOffset),                     \
      VEXO_DIALOG_FILL(Style, ::vexo::pages::kStartClear), ::vexo::toolkit::StyleEnd(Style)

// The head of the boot page and the BBS menu: the full-screen root, the ground, the small
// picture button at the top left and the title beside it in the title colour.
#define VEXO_START_PAGE_HEAD(Root, Ground, Button, Image, Title)                                           \
  VEXO_START_PLACE(Root, 0, 0, 1024, 768), ::vexo::toolkit::StyleEnd(Root), VEXO_START_GROUND(Ground),     \
      ::vexo::toolkit::StyleValue(Button, 301, 40), ::vexo::toolkit::StyleValue(Button, 302, 80),          \
      VEXO_START_PICTURE(Button, 48, 48, Image),                                                           \
      VEXO_START_LABEL(Title, 100, 80, 400, 40, ::vexo::pages::kStartTitleColour)

// A list row of text: white on a faint band, the band in the accent when focused, brighter
// under the pointer; the text is inset from the left and centred in the row's height.
#define VEXO_START_ROW(Style, W, H)                                                                        \
  ::vexo::toolkit::StyleValue(Style, 303, W), ::vexo::toolkit::StyleValue(Style, 304, H),                  \
      ::vexo::toolkit::StyleValue(Style, 305, ::vexo::toolkit::palette::kText),                            \
      ::vexo::toolkit::StyleValue(Style, 314, ::vexo::toolkit::palette::kText),                            \
      ::vexo::toolkit::StyleValue(Style, 316, ::vexo::toolkit::palette::kText),                            \
      ::vexo::toolkit::StyleValue(Style, 317, ::vexo::toolkit::palette::kText),                            \
      ::vexo::toolkit::StyleValue(Style, 310, 16), ::vexo::toolkit::StyleValue(Style, 312, 0),             \
      ::vexo::toolkit::StyleValue(Style, 322, 16), ::vexo::toolkit::StyleValue(Style, 323, (H - 20) / 2),  \
      ::vexo::toolkit::StyleValue(Style, 393, 1),                                                          \
      ::vexo::toolkit::StyleValue(Style, 306, ::vexo::toolkit::palette::kRowHovered),                      \
      ::vexo::toolkit::StyleValue(Style, 1005, ::vexo::toolkit::palette::kRowHovered),                     \
      ::vexo::toolkit::StyleValue(Style, 1006, ::vexo::pages::kStartRowFocused),                           \
      ::vexo::toolkit::StyleValue(Style, 1007, ::vexo::toolkit::palette::kRowHovered),                     \
      ::vexo::toolkit::StyleValue(Style, 1008, ::vexo::toolkit::palette::kRowFocused),                     \
      ::vexo::toolkit::StyleValue(Style, 1009, ::vexo::pages::kStartRowFocused),                           \
      ::vexo::toolkit::StyleGuid(Style, 309, ::vexo::pages::kDialogFont), ::vexo::toolkit::StyleEnd(Style)
