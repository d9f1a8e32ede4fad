// The progress box: a title, a text, a percentage line and a bar over a darkened screen, drawn
// once per call of a long operation. It stands in for the post manager's progress box while a
// graphical session runs.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "engine/text/MessageBoxTemplate.h"

namespace vexo::pages {

enum class ProgressOperation : UINT8 { Open = 1, Update = 2, Close = 3 };

// Type 1 opens, 2 updates (EFI_UNSUPPORTED without the handle pointer), 3 closes, any other
// type does nothing; each open and update draws once.
EFI_STATUS ShowProgressBox(UINTN Type, const CHAR16 *Title, const CHAR16 *Text, UINTN Percentage, VOID **Box);
// The template's title and text and the line's id into the page's three labels.
VOID SetProgressTexts(const MessageBoxTemplate *Template, EFI_STRING_ID LineId);
// "Progress: NN%": the percentage up to 99; at 100 and above 99 with Dots dots (0 to 3).
VOID FormatProgressLine(UINTN Percentage, UINT8 Dots, CHAR16 (&Line)[18]);
VOID ReleaseProgressPage();

}  // namespace vexo::pages
