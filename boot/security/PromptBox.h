// The prompt box shared by the drive and setup password prompts: a framed box with a title,
// lines of text and a masked entry field. A graphical provider, when present, draws them.
#pragma once

#include <uefi/Hii.h>
#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINT8 kPromptBoxAttribute = 0x1F;
inline constexpr UINT8 kPromptFieldAttribute = 0x71;
inline constexpr UINT16 kEscScanCode = 0x17;

// Opens the box titled TitleId (0xFFFF: none) for lines Width cells wide; *Column and *Row
// receive the first content line.
EFI_STATUS OpenPromptBox(EFI_STRING_ID TitleId, UINTN Width, UINTN *Column, UINTN *Row);

// One line of the box with a string of the engine's package; with Wait, the line stays until
// Enter and is then blanked.
EFI_STATUS DrawPromptLine(UINTN Width, EFI_STRING_ID StringId, UINTN Column, UINTN Row, BOOLEAN Wait);

// Reads up to MaxChars printable characters into Buffer (MaxChars + 1 units), shown masked.
// EFI_SUCCESS on Enter, EFI_ABORTED on Esc (the buffer is then wiped), or the key input's error.
EFI_STATUS ReadPromptText(CHAR16 *Buffer, UINTN MaxChars, UINTN Column, UINTN Row);

// Display width of a string of the engine's package (0 when it has none).
UINTN PromptStringCells(EFI_STRING_ID Id);

// The setup password prompt's width: 20 cells, or "Invalid Password" when it is wider.
UINTN PromptFieldWidth();

}  // namespace vexo
