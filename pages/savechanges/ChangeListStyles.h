// The looks of the save confirmation's list popups, which the screen capture's drive popup
// shares: the veil, the band, the column with its title, text, separator and list.
#pragma once

#include "pages/dialogs/DialogStyleRows.h"

// The shared styles under a page's own style ids.
#define VEXO_CHANGE_LIST_STYLES(Root, Veil, Band, Column, Title, Text, Separator, List)                          \
  ::vexo::toolkit::StyleValue(Root, 301, 0), ::vexo::toolkit::StyleValue(Root, 302, 0),                           \
      ::vexo::toolkit::StyleValue(Root, 303, 1024), ::vexo::toolkit::StyleValue(Root, 304, 786),                  \
      ::vexo::toolkit::StyleEnd(Root), VEXO_DIALOG_VEIL(Veil), VEXO_DIALOG_BAND(Band, 229, 410),                  \
      ::vexo::toolkit::StyleValue(Column, 301, 256), ::vexo::toolkit::StyleValue(Column, 302, 239),               \
      ::vexo::toolkit::StyleValue(Column, 303, 512), ::vexo::toolkit::StyleValue(Column, 304, 360),               \
      ::vexo::toolkit::StyleEnd(Column), VEXO_DIALOG_LABEL(Title, 0, 0, 512, 18, ::vexo::toolkit::palette::kText), \
      VEXO_DIALOG_LABEL(Text, 0, 32, 512, 14, ::vexo::toolkit::palette::kText),                                   \
      ::vexo::toolkit::StyleValue(Separator, 301, 0), ::vexo::toolkit::StyleValue(Separator, 302, 58),            \
      ::vexo::toolkit::StyleValue(Separator, 303, 512), ::vexo::toolkit::StyleValue(Separator, 304, 10),          \
      ::vexo::toolkit::StyleValue(Separator, 305, 0xFF777777), ::vexo::toolkit::StyleEnd(Separator),              \
      ::vexo::toolkit::StyleValue(List, 301, 0), ::vexo::toolkit::StyleValue(List, 302, 72),                      \
      ::vexo::toolkit::StyleValue(List, 303, 512), ::vexo::toolkit::StyleValue(List, 304, 240),                   \
      ::vexo::toolkit::StyleValue(List, 322, 0), ::vexo::toolkit::StyleValue(List, 347, 0),                       \
      ::vexo::toolkit::StyleValue(List, 341, 240), ::vexo::toolkit::StyleValue(List, 305, 0xFFFFFFFF),            \
      ::vexo::toolkit::StyleValue(List, 306, 0x00000000), ::vexo::toolkit::StyleValue(List, 316, 0xFF1CECFE),     \
      ::vexo::toolkit::StyleValue(List, 314, 0xFF1CECFE), ::vexo::toolkit::StyleValue(List, 1016, 0xFFFFFFFF),    \
      ::vexo::toolkit::StyleValue(List, 1017, 0), ::vexo::toolkit::StyleValue(List, 1018, 0xFFFFFFFF),            \
      ::vexo::toolkit::StyleValue(List, 1019, 0x991CECFE), ::vexo::toolkit::StyleValue(List, 1020, 0xFFFFFFFF),   \
      ::vexo::toolkit::StyleValue(List, 1021, 0x661CECFE), ::vexo::toolkit::StyleValue(List, 310, 14),            \
      ::vexo::toolkit::StyleValue(List, 312, 0), ::vexo::toolkit::StyleGuid(List, 309, ::vexo::pages::kDialogFont), \
      ::vexo::toolkit::StyleValue(List, 333, 0), ::vexo::toolkit::StyleValue(List, 393, 0),                       \
      ::vexo::toolkit::StyleValue(List, 394, 0), ::vexo::toolkit::StyleValue(List, 395, 0),                       \
      ::vexo::toolkit::StyleEnd(List)

