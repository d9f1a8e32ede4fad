/*
 * Draws a popup in the middle of the text screen, plain or with title and footer bands, and
 * provides the table its derived boxes start from. Drawing works out the position afresh from the
 * current size and screen, so a column or row set earlier is overwritten. Text is measured in
 * screen cells, not characters, and the helpers that return text hand out pool memory that the
 * caller must free.
 */
#include "engine/text/TextPopup.h"

#include <string>

#include "engine/core/DisplayWidth.h"
#include "engine/core/Memory.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextDrawing.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

CHAR16 *ToPool(const std::u16string &text) {
  // The extra zeroed element is the terminator.
  auto *out = static_cast<CHAR16 *>(AllocateZeroPool((text.size() + 1) * sizeof(CHAR16)));
  if (out == nullptr) return nullptr;
  for (UINTN i = 0; i < text.size(); ++i) out[i] = text[i];
  return out;
}

// Subtraction that stops at 0, because an unsigned difference would wrap to a huge coordinate or
// length.
UINTN Below(UINTN a, UINTN b) { return a > b ? a - b : 0; }

EFI_STATUS EFIAPI PopupCreate(VOID **Object) {
  EFI_STATUS status = AllocateObject(Object, sizeof(TextPopup));
  if (EFI_ERROR(status)) return status;
  status = kTextControlBaseMethods.Create(Object);
  if (EFI_ERROR(status)) return status;
  static_cast<TextRootObject *>(*Object)->Methods = &kTextPopupMethods;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PopupDestroy(VOID *Object, UINT8 Free) {
  auto *popup = static_cast<TextPopup *>(Object);
  // Free 0 keeps the block alive, so the title and footer pointers can still be read below.
  kTextControlBaseMethods.Destroy(Object, 0);
  if (Free) {
    FreeAndClear(&popup->Title);
    FreeAndClear(&popup->Footer);
    FreePoolBlock(Object);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PopupInitialize(VOID *Object, const SetupControl *Control) {
  EFI_STATUS status = kTextControlBaseMethods.Initialize(Object, Control);
  if (EFI_ERROR(status)) return status;
  static_cast<TextPopup *>(Object)->Initialized = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PopupDraw(VOID *Object) {
  auto *popup = static_cast<TextPopup *>(Object);
  TextControlBase &base = popup->Base;
  kTextControlBaseMethods.Draw(Object);
  // The reduced width is stored in the object: on 80 columns a width of 90 becomes 70, and the box
  // then starts at column 5.
  if (base.Width > gTextScreen.Columns) base.Width = (UINT16)(gTextScreen.Columns - 10);
  base.Row = (UINT16)(Below((UINTN)gTextScreen.Rows, base.Height) / 2);
  base.Column = (UINT16)(Below((UINTN)gTextScreen.Columns, base.Width) / 2);
  const UINTN column = base.Column, row = base.Row, width = base.Width, height = base.Height;
  const UINT8 attribute = ControlAttribute(base);

  if (popup->Sectioned == 0) {
    DrawBox(column, row, width, height, attribute, popup->Framed, TRUE);
    if (popup->Title != nullptr) DrawPopupTitle(popup->Title, row, width);
    return EFI_SUCCESS;
  }
  // Each band shares a border row with the body. With row 8, height 9 and a two-line footer, the
  // body covers rows 8 to 16, the title frame rows 6 to 8 with its text on 7, and the footer frame
  // rows 16 to 19 with text on 17 and 18.
  const UINTN titleBand = popup->Title != nullptr ? 2 : 0;
  const UINTN footerBand = popup->Footer != nullptr ? CountTextLines(popup->Footer) + 1 : 0;
  FillBoxArea(column, Below(row, titleBand), width, height + titleBand + footerBand, attribute);
  if (titleBand != 0) DrawFrameLines(column, Below(row, titleBand), width, titleBand + 1);
  if (footerBand != 0) DrawFrameLines(column, row + height - 1, width, footerBand + 1);
  DrawFrameLines(column, row, width, height);
  if (popup->Title != nullptr) DrawPopupTitle(popup->Title, Below(row, 1), width);
  if (popup->Footer != nullptr) {
    UINTN i = 0;
    for (const std::u16string &line : SplitDrawLines(popup->Footer)) {
      CHAR16 *shown = EllipsizeText(line.c_str(), width);
      if (shown != nullptr) DrawPopupTitle(shown, row + height + i, width);
      FreeAndClear(&shown);
      // Counted even when the shortened text could not be allocated, so the following lines keep
      // their rows.
      ++i;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PopupHandleAction(VOID *, ActionRecord *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PopupSetFocus(VOID *, UINT8) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI NoHeight(VOID *, const SetupControl *, UINT16 *) { return EFI_UNSUPPORTED; }

}  // namespace

constexpr ControlMethodTable kTextPopupMethods = {
    PopupCreate,  PopupDestroy,
    PopupInitialize, PopupDraw,
    PopupHandleAction, ForwardTo<kTextControlBaseMethods>::SetCallback,
    PopupSetFocus, ForwardTo<kTextControlBaseMethods>::SetPosition,
    ForwardTo<kTextControlBaseMethods>::SetDimensions, ForwardTo<kTextControlBaseMethods>::SetAttributes,
    NoHeight,
};

CHAR16 *MakeBlankLine(UINTN Count) { return ToPool(std::u16string(Count, u' ')); }

CHAR16 *EllipsizeText(const CHAR16 *Text, UINTN Width) {
  if (Text == nullptr) return nullptr;
  std::u16string text(Text, StrLen16(Text));
  // The two cells held back are for the spaces DrawPopupTitle adds. At Width 20, text of up to 18
  // cells stays whole; longer text is cut to 15 cells, and the dots bring it to 18.
  if (TextCells(Text) > Below(Width, 2)) {
    text.resize(CountCharsInCells(Text, Below(Width, 5)));
    text += u"...";
  }
  return ToPool(text);
}

VOID DrawPopupTitle(const CHAR16 *Title, UINTN Row, UINTN Width) {
  if (Title == nullptr) return;
  std::u16string title(Title, StrLen16(Title));
  if (TextCells(Title) > Width) {
    const UINTN fit = CountCharsInCells(Title, Width);
    // At Width 20, thirty single-cell characters give a fit of 20 and are cut to 13; dots and
    // spaces make 18.
    title.resize(Below(fit, 7));
    title += u"...";
  }
  const std::u16string framed = u" " + title + u" ";
  // Centring across the whole screen also centres the title on the box, as PopupDraw centres the
  // box itself.
  DrawAlignedText(0, (UINTN)gTextScreen.Columns, Row, TextAlignment::Centre, framed.c_str(), 0);
}

}  // namespace vexo
