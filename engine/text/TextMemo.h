// A multi-line HII text wrapped to the control's width: the text area of the message box.
#pragma once

#include "engine/text/TextDrawing.h"
#include "engine/text/TextObjects.h"

namespace vexo {

struct TextMemoControl {
  TextControlBase Base;
  CHAR16 *BlankLine;  // owned, width spaces
  UINT8 Alignment;    // TextAlignment
  UINT16 ShownLines;
};

struct MemoMethodTable {
  ControlMethodTable Base;
  EFI_STATUS(EFIAPI *SetAlignment)(VOID *Object, UINT8 Alignment);
};
extern const MemoMethodTable kTextMemoMethods;

// The memo's text: the HII string its record names, or NULL. The caller frees it.
CHAR16 *GetMemoText(const TextMemoControl &Memo);

}  // namespace vexo
