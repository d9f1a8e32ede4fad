/*
 * Draws a block of text wrapped to the control's width, as a method table layered over the base
 * text control. The text is not cached: drawing and measuring both fetch the string again and wrap
 * it to the current Width. So the width has to be set before the height is asked for.
 * SetDimensions also rebuilds the blank line that drawing uses to clear the rows.
 */
#include "engine/text/TextMemo.h"

#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextPopup.h"

namespace vexo {
namespace {

TextMemoControl *AsMemo(VOID *Object) { return static_cast<TextMemoControl *>(Object); }

EFI_STATUS EFIAPI MemoCreate(VOID **Object) {
  EFI_STATUS status = AllocateObject(Object, sizeof(TextMemoControl));
  if (EFI_ERROR(status)) return status;
  status = kTextControlBaseMethods.Create(Object);
  if (EFI_ERROR(status)) return status;
  // Stored after the base Create has run, so that the memo's table is the one left in the object.
  static_cast<TextRootObject *>(*Object)->Methods = &kTextMemoMethods.Base;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemoDestroy(VOID *Object, UINT8 Free) {
  // The base is told not to free the block, because BlankLine is still read from it below.
  kTextControlBaseMethods.Destroy(Object, 0);
  if (Free) {
    FreeAndClear(&AsMemo(Object)->BlankLine);
    FreePoolBlock(Object);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemoInitialize(VOID *Object, const SetupControl *Control) {
  EFI_STATUS status = kTextControlBaseMethods.Initialize(Object, Control);
  if (EFI_ERROR(status)) return status;
  TextMemoControl *memo = AsMemo(Object);
  GetEngineColourPair(1, &memo->Base.Foreground, &memo->Base.Background);
  // Just the background of the colour pair is kept; the foreground starts as 0 until SetAttributes
  // is called.
  memo->Base.Foreground = 0;
  memo->Alignment = static_cast<UINT8>(TextAlignment::Left);
  memo->ShownLines = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemoDraw(VOID *Object) {
  TextMemoControl *memo = AsMemo(Object);
  const TextControlBase &base = memo->Base;
  CHAR16 *text = GetMemoText(*memo);
  // A missing id, a failed lookup and an empty string end alike, before a cell is drawn, and
  // ShownLines keeps its old value.
  if (text == nullptr || text[0] == 0) {
    FreeAndClear(&text);
    return EFI_OUT_OF_RESOURCES;
  }
  const UINT8 attribute = ControlAttribute(base);
  // Clears the full height first, since aligned lines need not cover what an earlier draw left
  // beside or below them.
  for (UINTN r = 0; r < base.Height && memo->BlankLine != nullptr; ++r) {
    DrawTextAt(base.Column, base.Row + r, memo->BlankLine, attribute);
  }
  UINT16 count = 0;
  CHAR16 *wrapped = WrapText(text, base.Width, &count);
  FreeAndClear(&text);
  if (wrapped == nullptr) return EFI_OUT_OF_RESOURCES;
  UINTN i = 0;
  for (const std::u16string &line : SplitDrawLines(wrapped)) {
    DrawAlignedText(base.Column, base.Column + base.Width, base.Row + i, static_cast<TextAlignment>(memo->Alignment),
                    line.c_str(), attribute);
    ++i;
  }
  FreeAndClear(&wrapped);
  memo->ShownLines = (UINT16)i;
  // The end row is inclusive: Row 5 with Height 3 marks 5 to 7. A height of 0 would put the end
  // before the start.
  if (base.Height != 0) MarkRowsDirty(base.Row, base.Row + base.Height - 1);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemoUnsupported(VOID *, UINT8) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI MemoSetCallback(VOID *, VOID *, ControlCallback, VOID *) { return EFI_UNSUPPORTED; }

EFI_STATUS EFIAPI MemoSetDimensions(VOID *Object, UINT16 Width, UINT16 Height) {
  kTextControlBaseMethods.SetDimensions(Object, Width, Height);
  TextMemoControl *memo = AsMemo(Object);
  FreeAndClear(&memo->BlankLine);
  // BlankLine has to match the new width. If this fails it stays NULL, and MemoDraw then skips the
  // clearing.
  memo->BlankLine = MakeBlankLine(Width);
  return memo->BlankLine == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemoGetHeight(VOID *Object, const SetupControl *, UINT16 *Height) {
  if (Height == nullptr) return EFI_INVALID_PARAMETER;
  TextMemoControl *memo = AsMemo(Object);
  CHAR16 *text = GetMemoText(*memo);
  UINT16 count = 0;
  CHAR16 *wrapped = text != nullptr ? WrapText(text, memo->Base.Width, &count) : nullptr;
  // Freed before the result is tested, so both outcomes release it.
  FreeAndClear(&text);
  if (wrapped == nullptr) {
    *Height = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  *Height = (UINT16)SplitDrawLines(wrapped).size();
  FreeAndClear(&wrapped);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemoSetAlignment(VOID *Object, UINT8 Alignment) {
  if (Alignment > static_cast<UINT8>(TextAlignment::Right)) return EFI_INVALID_PARAMETER;
  AsMemo(Object)->Alignment = Alignment;
  return EFI_SUCCESS;
}

}  // namespace

constexpr MemoMethodTable kTextMemoMethods = {
    {MemoCreate, MemoDestroy, MemoInitialize, MemoDraw, ForwardTo<kTextControlBaseMethods>::HandleAction,
     MemoSetCallback, MemoUnsupported, ForwardTo<kTextControlBaseMethods>::SetPosition, MemoSetDimensions,
     ForwardTo<kTextControlBaseMethods>::SetAttributes, MemoGetHeight},
    MemoSetAlignment,
};

CHAR16 *GetMemoText(const TextMemoControl &Memo) {
  const EFI_STRING_ID id = RecordStringId(Memo.Base.Control);
  if (id == 0) return nullptr;
  return GetHiiString(ControlPackage(Memo.Base.Control), id, nullptr);
}

}  // namespace vexo
