// The style rows every dialog page shares, as row lists for the pages' constexpr style tables:
// the veil over the screen, a band's fill, a white label and the dialogs' button.
#pragma once

#include "toolkit/nodes/StyleTable.h"
#include "toolkit/style/Palette.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::pages {

inline constexpr const EFI_GUID &kDialogFont = toolkit::kGuiFontGuids[0];
inline constexpr UINT32 kVeilColour = 0xFF000000;
inline constexpr UINT32 kVeilAlpha = 70;
inline constexpr UINT32 kBandColour = 0xFF2B2C2D;

}  // namespace vexo::pages

// A plain image box's fill in every state look and as its background.
#define VEXO_DIALOG_FILL(Style, Colour)                                                                      \
  ::vexo::toolkit::StyleValue(Style, 306, Colour), ::vexo::toolkit::StyleValue(Style, 1005, Colour),         \
      ::vexo::toolkit::StyleValue(Style, 1006, Colour), ::vexo::toolkit::StyleValue(Style, 1007, Colour),    \
      ::vexo::toolkit::StyleValue(Style, 1008, Colour), ::vexo::toolkit::StyleValue(Style, 1009, Colour)

// A text of the size in the dialogs' font.
#define VEXO_DIALOG_FONT(Style, Size) \
  ::vexo::toolkit::StyleValue(Style, 310, Size), ::vexo::toolkit::StyleGuid(Style, 309, ::vexo::pages::kDialogFont)

// The darkened screen under a dialog.
#define VEXO_DIALOG_VEIL(Style)                                                                              \
  ::vexo::toolkit::StyleValue(Style, 301, 0), ::vexo::toolkit::StyleValue(Style, 302, 0),                    \
      ::vexo::toolkit::StyleValue(Style, 303, 1024), ::vexo::toolkit::StyleValue(Style, 304, 768),           \
      VEXO_DIALOG_FILL(Style, ::vexo::pages::kVeilColour),                                                   \
      ::vexo::toolkit::StyleValue(Style, 329, ::vexo::pages::kVeilAlpha), ::vexo::toolkit::StyleEnd(Style)

// The band across the screen that holds the dialog, from y down Height.
#define VEXO_DIALOG_BAND(Style, Y, Height)                                                                   \
  ::vexo::toolkit::StyleValue(Style, 301, 0), ::vexo::toolkit::StyleValue(Style, 302, Y),                    \
      ::vexo::toolkit::StyleValue(Style, 303, 1024), ::vexo::toolkit::StyleValue(Style, 304, Height),        \
      VEXO_DIALOG_FILL(Style, ::vexo::pages::kBandColour), ::vexo::toolkit::StyleEnd(Style)

// A label of its content's height.
#define VEXO_DIALOG_LABEL(Style, X, Y, Width, Size, Colour)                                                  \
  ::vexo::toolkit::StyleValue(Style, 301, X), ::vexo::toolkit::StyleValue(Style, 302, Y),                    \
      ::vexo::toolkit::StyleValue(Style, 303, Width), ::vexo::toolkit::StyleValue(Style, 310, Size),         \
      ::vexo::toolkit::StyleValue(Style, 305, Colour), ::vexo::toolkit::StyleValue(Style, 330, 1),           \
      ::vexo::toolkit::StyleGuid(Style, 309, ::vexo::pages::kDialogFont), ::vexo::toolkit::StyleEnd(Style)

// A button of the dialogs' look: white text, its frame filled in the accent when focused or
// hovered; 130 x 35 unless sized.
#define VEXO_DIALOG_BUTTON(Style, X, Y) VEXO_DIALOG_BUTTON_SIZED(Style, X, Y, 130, 35)
#define VEXO_DIALOG_BUTTON_SIZED(Style, X, Y, Width, Height)                                                 \
  ::vexo::toolkit::StyleValue(Style, 301, X), ::vexo::toolkit::StyleValue(Style, 302, Y),                    \
      ::vexo::toolkit::StyleValue(Style, 303, Width), ::vexo::toolkit::StyleValue(Style, 304, Height),       \
      ::vexo::toolkit::StyleValue(Style, 305, ::vexo::toolkit::palette::kText),                              \
      ::vexo::toolkit::StyleValue(Style, 314, 0xFFFFFFFF), ::vexo::toolkit::StyleValue(Style, 315, 0xFF727271), \
      ::vexo::toolkit::StyleValue(Style, 316, ::vexo::toolkit::palette::kAccentCyan),                        \
      ::vexo::toolkit::StyleValue(Style, 317, 0xFFFFFFFF), ::vexo::toolkit::StyleValue(Style, 312, 1),       \
      ::vexo::toolkit::StyleValue(Style, 328, 1), ::vexo::toolkit::StyleValue(Style, 393, 1),                \
      ::vexo::toolkit::StyleValue(Style, 394, 1), ::vexo::toolkit::StyleValue(Style, 395, 1),                \
      ::vexo::toolkit::StyleValue(Style, 1000, 0xFFFFFFFF), ::vexo::toolkit::StyleValue(Style, 1001, 0xCC1CECFE), \
      ::vexo::toolkit::StyleValue(Style, 1002, 0xFF727271), ::vexo::toolkit::StyleValue(Style, 1003, 0xCC1CECFE), \
      ::vexo::toolkit::StyleValue(Style, 1004, 0xCC1CECFE), ::vexo::toolkit::StyleValue(Style, 1005, 1),     \
      ::vexo::toolkit::StyleValue(Style, 1006, 0xCC1CECFE), ::vexo::toolkit::StyleValue(Style, 1007, 1),     \
      ::vexo::toolkit::StyleValue(Style, 1008, 1), ::vexo::toolkit::StyleValue(Style, 1009, 0xCC1CECFE),     \
      ::vexo::toolkit::StyleValue(Style, 310, 14), ::vexo::toolkit::StyleGuid(Style, 309, ::vexo::pages::kDialogFont), \
      ::vexo::toolkit::StyleEnd(Style)
