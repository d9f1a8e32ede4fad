/*
 * Shows a modal box made of a popup frame, a memo for the text, and a bottom area with buttons or
 * a progress bar. Initialize measures the text and fixes the size, SetLayout adds room for
 * buttons, and drawing places the parts again each time. RunTextModalLoop feeds keys to the box
 * until Report calls CopyChoiceResult, which stores the answer in gTextPopups.ModalResult.
 * ColourStyle, and a Footer that should count towards the width, must be set before Initialize,
 * and SetLayout must come after it.
 */
#include "engine/text/TextMessageBox.h"

#include <string>

#include "engine/core/DisplayWidth.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/KeyInput.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextPopupState.h"

namespace vexo {
namespace {

constexpr UINT64 kPostStateTransientBox = 5;
constexpr UINT64 kPostStateBooting = 7;
constexpr UINTN kButtonCells = 10;
constexpr UINT8 kHighlight = 0x0F;

TextMessageBox *AsBox(VOID *Object) { return static_cast<TextMessageBox *>(Object); }
// Layout holds two values: the low four bits select the buttons and the high four the text
// alignment. 0x21 means button layout 1 and alignment 2.
UINT8 ButtonsOf(const TextMessageBox &box) { return box.Layout & 0x0F; }

// The widest line of a text, lines split at CR LF or LF.
UINTN WidestLine(const CHAR16 *Text) {
  UINTN widest = 0;
  for (const std::u16string &line : SplitDrawLines(Text)) {
    const UINTN cells = TextCells(line.c_str());
    if (cells > widest) widest = cells;
  }
  return widest;
}

EFI_STATUS EFIAPI BoxCreate(VOID **Object) {
  EFI_STATUS status = AllocateObject(Object, sizeof(TextMessageBox));
  if (EFI_ERROR(status)) return status;
  status = kTextPopupMethods.Create(Object);
  if (EFI_ERROR(status)) return status;
  static_cast<TextRootObject *>(*Object)->Methods = &kTextMessageBoxMethods.Base;
  VOID *memo = nullptr;
  status = kTextMemoMethods.Base.Create(&memo);
  // Stored even on failure. The error is then returned with *Object still set, so the caller has
  // to destroy the box.
  AsBox(*Object)->Memo = static_cast<TextMemoControl *>(memo);
  return status;
}

EFI_STATUS EFIAPI BoxDestroy(VOID *Object, UINT8 Free) {
  TextMessageBox *box = AsBox(Object);
  kTextPopupMethods.Destroy(Object, 0);
  // The memo is an object of its own, so it is freed even when the box's block is kept.
  if (box->Memo != nullptr) kTextMemoMethods.Base.Destroy(box->Memo, 1);
  box->Memo = nullptr;
  FreeAndClear(&box->Popup.Title);
  if (box->SavedScreen != nullptr) RestoreTextScreen(box->SavedScreen);
  box->SavedScreen = nullptr;
  if (Free) {
    FreeAndClear(&box->Popup.Footer);
    FreeAndClear(&box->Footer);
    FreeAndClear(&box->ButtonIds);
    FreePoolBlock(Object);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BoxInitialize(VOID *Object, const SetupControl *Control) {
  EFI_STATUS status = kTextPopupMethods.Initialize(Object, Control);
  if (EFI_ERROR(status)) return status;
  TextMessageBox *box = AsBox(Object);
  TextControlBase &base = box->Popup.Base;
  const auto *tmpl = reinterpret_cast<const MessageBoxTemplate *>(ControlRecord(base.Control));
  const UINT8 attribute = MessageBoxAttribute(box->ColourStyle);
  // Splits the attribute into its halves: 0x1F gives foreground 0x0F and background 0x10.
  base.Foreground = attribute & 0x0F;
  base.Background = attribute & 0xF0;
  base.Root.CallbackContext = nullptr;
  box->Popup.Framed = 1;

  FreeAndClear(&box->Popup.Title);
  if (tmpl->TitleId != 0) {
    CHAR16 *title = tmpl->TitleId != kNoStringId ? GetHiiString(ControlPackage(base.Control), tmpl->TitleId, nullptr)
                                                 : nullptr;
    // A title that is named but cannot be fetched becomes one blank cell, so the box still counts
    // as titled.
    if (title == nullptr) title = MakeBlankLine(1);
    box->Popup.Title = title;
  }

  const EFI_HII_HANDLE textPackage = (EFI_HII_HANDLE)(UINTN)tmpl->HiiHandle;
  // Fetched here just to measure it; the memo gets its own copy when it wraps or draws.
  CHAR16 *text = GetHiiString(textPackage, tmpl->TextId, nullptr);
  UINTN width = WidestLine(text);
  FreeAndClear(&text);
  const UINTN titleWidth = box->Popup.Title != nullptr ? TextCells(box->Popup.Title) : 0;
  if (titleWidth > width) width = titleWidth;
  // Two frame cells and two of padding: text 30 cells wide under a 12-cell title gives 34.
  width += 4;
  // The footer widens the box just when there are no buttons: one of 40 cells against a width of
  // 34 gives 48.
  if (box->Layout == 0 && box->Footer != nullptr && TextCells(box->Footer) > width) width = TextCells(box->Footer) + 8;
  // Text wider than this limit is not lost, because the memo wraps it.
  if (width > kMaxMessageBoxWidth) width = kMaxMessageBoxWidth;

  // Kept for BoxDestroy, which puts the screen back when the box goes away.
  if (gPostState == kPostStateTransientBox) box->SavedScreen = SaveTextScreen();
  if (gPostState == kPostStateBooting) {
    ClearGraphicsScreen();
    ClearScreenAndConsole();
  }

  // The record is a member of the box, so its address stays valid for as long as the memo exists.
  box->MemoRecord = MakeTextRecord(tmpl->TextId);
  const SetupControl memoControl = MakePopupControl(textPackage, &box->MemoRecord);
  VOID *memo = box->Memo;
  if (memo == nullptr) return EFI_OUT_OF_RESOURCES;
  status = kTextMemoMethods.Base.Initialize(memo, &memoControl);
  if (EFI_ERROR(status)) return status;
  // The height of 1 is provisional. GetHeight wraps to the memo's width, so the width must be in
  // place first; the real height follows below.
  kTextMemoMethods.Base.SetDimensions(memo, (UINT16)(width - 2), 1);
  // Replaces the colours that the memo's own Initialize has just chosen.
  kTextMemoMethods.Base.SetAttributes(memo, base.Foreground, base.Background);
  kTextMemoMethods.SetAlignment(memo, static_cast<UINT8>(TextAlignment::Centre));
  UINT16 lines = 0;
  kTextMemoMethods.Base.GetHeight(memo, nullptr, &lines);
  base.Width = (UINT16)width;
  // Three lines give a box height of 7 and a memo of 4 rows.
  base.Height = (UINT16)(lines + 4);
  kTextMemoMethods.Base.SetDimensions(memo, (UINT16)(width - 2), (UINT16)(base.Height - 3));
  return EFI_SUCCESS;
}

// Button text cut to 10 cells.
VOID DrawButton(EFI_STRING_ID id, UINTN column, UINTN row, UINT8 attribute, bool *missing) {
  CHAR16 *text = id != kNoStringId ? GetHiiString(kOwnPackageList, id, nullptr) : nullptr;
  if (text == nullptr) {
    *missing = true;
    return;
  }
  if (TextCells(text) > kButtonCells) text[CountCharsInCells(text, kButtonCells)] = 0;
  DrawTextAt(column, row, text, attribute);
  FreeAndClear(&text);
}

// The largest step not above Room that divides 100, 99 or 98.
UINTN ProgressStep(UINTN room) {
  // For a room of 40 no value from 40 down to 34 divides 100, 99 or 98, so the step is 33, a
  // divisor of 99. A room of 0 skips the loop and yields 1, which keeps the caller's division
  // valid.
  for (UINTN s = room; s > 0; --s) {
    if (100 % s == 0 || 99 % s == 0 || 98 % s == 0) return s;
  }
  return 1;
}

VOID DrawProgress(TextMessageBox &box) {
  const TextControlBase &base = box.Popup.Base;
  const UINTN column = base.Column, row = base.Row, width = base.Width, height = base.Height;
  const UINT64 percent = box.Progress > 100 ? 100 : box.Progress;
  // Clamping to 100 keeps the longest label at 100%, five characters with its terminator.
  CHAR16 label[8];
  FormatWideText(label, u"%d%%", (UINTN)percent);
  // Overwrites the middle of the separator that DrawButtonRow has just drawn on the same row.
  DrawAlignedText(column, column + width, row + height - 3, TextAlignment::Centre, label, 0);
  const UINTN room = width > 2 ? width - 2 : 0;
  UINTN cells = room;
  // A full bar is set directly, because the steps can fall short of the width. With room 40 one
  // cell stands for 3 percent, so 50 gives 16 cells and 99 gives 33.
  if (percent < 100) {
    const UINTN perCell = 100 / ProgressStep(room);
    cells = (UINTN)percent / (perCell ? perCell : 1);
    if (cells > room) cells = room;
  }
  if (cells != 0) {
    const std::u16string bar(cells, BLOCKELEMENT_FULL_BLOCK);
    DrawTextAt(column + 1, row + height - 2, bar.c_str(), (UINT8)(base.Background | 0x03));
  }
  if (box.Footer != nullptr) {
    DrawAlignedText(column, column + width, row + height - 1, TextAlignment::Centre, box.Footer, 0);
  }
}

VOID DrawButtonRow(TextMessageBox &box) {
  const TextControlBase &base = box.Popup.Base;
  const UINTN column = base.Column, row = base.Row, width = base.Width, height = base.Height;
  const UINT8 attribute = ControlAttribute(base);
  DrawSeparator(column, row + height - 3, width, TRUE);
  const UINTN buttonRow = row + height - 2;
  bool missing = false;
  switch (static_cast<ButtonLayout>(ButtonsOf(box))) {
    case ButtonLayout::OkCancel:
    case ButtonLayout::YesNo: {
      const bool yesNo = ButtonsOf(box) == static_cast<UINT8>(ButtonLayout::YesNo);
      // The two buttons start near one third and two thirds of the width: for 30 cells, at offsets
      // 8 and 18.
      DrawButton(yesNo ? kYesStringId : kOkStringId, column + width / 3 - 2, buttonRow,
                 box.Selected == 0 ? kHighlight : attribute, &missing);
      DrawButton(yesNo ? kNoButtonStringId : kCancelStringId, column + 2 * (width / 3) - 2, buttonRow,
                 box.Selected == 1 ? kHighlight : attribute, &missing);
      break;
    }
    case ButtonLayout::Custom: {
      // Each button is centred in an equal share of the width. Two buttons of 4 cells in 40 get
      // slots of 20 and start at offsets 8 and 28.
      const UINTN slot = box.ButtonCount ? width / box.ButtonCount : width;
      for (UINTN j = 0; j < box.ButtonCount && box.ButtonIds != nullptr && !missing; ++j) {
        const EFI_STRING_ID id = box.ButtonIds[j];
        CHAR16 *text = id != kNoStringId ? GetHiiString(kOwnPackageList, id, nullptr) : nullptr;
        // The first button without text ends the row; later ones are not drawn.
        if (text == nullptr) break;
        if (TextCells(text) > kButtonCells) text[CountCharsInCells(text, kButtonCells)] = 0;
        const UINTN cells = TextCells(text);
        const UINTN start = column + slot * j + (slot > cells ? (slot - cells) / 2 : 0);
        DrawTextAt(start, buttonRow, text, box.Selected == j ? kHighlight : attribute);
        FreeAndClear(&text);
      }
      break;
    }
    case ButtonLayout::Progress:
      DrawProgress(box);
      break;
    default:
      // A single button is highlighted whatever Selected holds.
      DrawButton(kOkStringId, column + width / 2, buttonRow, kHighlight, &missing);
      break;
  }
  MarkRowsDirty(row + height - 3, row + height);
}

EFI_STATUS EFIAPI BoxDraw(VOID *Object) {
  TextMessageBox *box = AsBox(Object);
  kTextPopupMethods.Draw(Object);
  const TextControlBase &base = box->Popup.Base;
  if (box->Layout != 0) DrawButtonRow(*box);
  if (box->Memo != nullptr) {
    // The memo keeps its own position, so it is placed again on each draw to follow the box.
    kTextMemoMethods.Base.SetPosition(box->Memo, (UINT16)(base.Column + 1), (UINT16)(base.Row + 2));
    // Replaces the centring set at initialization. The memo rejects a value above Right and keeps
    // the alignment it had.
    kTextMemoMethods.SetAlignment(box->Memo, (UINT8)(box->Layout >> 4));
    kTextMemoMethods.Base.Draw(box->Memo);
  }
  if (box->Layout == 0 && box->Footer != nullptr) {
    CHAR16 *shown = EllipsizeText(box->Footer, base.Width);
    if (shown != nullptr) DrawPopupTitle(shown, base.Row + base.Height - 1, (UINTN)gTextScreen.Columns);
    FreeAndClear(&shown);
  }
  MarkRowsDirty(base.Row, base.Row + base.Height);
  FlushScreenBuffer();
  return EFI_SUCCESS;
}

// Writes the result into the record registered with SetCallback, then hands over that same record.
// Without a callback or a record the answer is dropped.
VOID Report(TextMessageBox &box, UINT8 result) {
  TextRootObject &root = box.Popup.Base.Root;
  if (root.Callback == nullptr || root.CallbackData == nullptr) return;
  static_cast<ControlCallbackRecord *>(root.CallbackData)->Result = result;
  root.Callback(root.CallbackContext, &box, root.CallbackData);
}

EFI_STATUS EFIAPI BoxHandleAction(VOID *Object, ActionRecord *Input) {
  if (Input == nullptr || Input->Kind != InputKind::Key) return EFI_UNSUPPORTED;
  TextMessageBox *box = AsBox(Object);
  const UINT8 buttons = ButtonsOf(*box);
  switch (MapKey(Input->Payload.Key)) {
    case EngineAction::Left:
      if (buttons == static_cast<UINT8>(ButtonLayout::Ok)) break;
      // Custom rows stop at both ends instead of wrapping; the two-button layouts just switch
      // between 0 and 1.
      if (buttons == static_cast<UINT8>(ButtonLayout::Custom)) {
        if (box->Selected > 0) --box->Selected;
      } else if (box->Selected == 1) {
        box->Selected = 0;
      }
      MethodsOf(Object)->Draw(Object);
      break;
    case EngineAction::Right:
      if (buttons == static_cast<UINT8>(ButtonLayout::Ok)) break;
      if (buttons == static_cast<UINT8>(ButtonLayout::Custom)) {
        if (box->Selected + 1 < box->ButtonCount) ++box->Selected;
      } else if (box->Selected == 0) {
        box->Selected = 1;
      }
      MethodsOf(Object)->Draw(Object);
      break;
    case EngineAction::Enter:
      // A box with Layout 0 has no button to confirm, so enter does nothing.
      if (box->Layout != 0) Report(*box, box->Selected);
      break;
    case EngineAction::Escape:
      // Escape answers 1 in whatever layout, the index that Cancel and No have in the two-button
      // rows.
      box->Selected = 1;
      Report(*box, 1);
      // Code that looks at the record afterwards finds no key left in it.
      Input->Kind = InputKind::None;
      break;
    default:
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BoxSetFocus(VOID *Object, UINT8 Focus) {
  AsBox(Object)->Popup.Base.Focus = Focus;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BoxSetLayout(VOID *Object, UINT8 Layout) {
  TextMessageBox *box = AsBox(Object);
  box->Layout = Layout;
  // Makes room for the separator and the buttons. Three lines give height 7, raised to 9: the memo
  // covers Row + 2 to Row + 5, the separator is at Row + 6 and the buttons at Row + 7. Initialize
  // assigns the height outright and each call here adds 2 more, so call it once, after Initialize.
  if ((Layout & 0x0F) != 0) box->Popup.Base.Height = (UINT16)(box->Popup.Base.Height + 2);
  return EFI_SUCCESS;
}

}  // namespace

constexpr MessageBoxMethodTable kTextMessageBoxMethods = {
    {BoxCreate, BoxDestroy, BoxInitialize, BoxDraw, BoxHandleAction, ForwardTo<kTextPopupMethods>::SetCallback, BoxSetFocus,
     ForwardTo<kTextPopupMethods>::SetPosition, ForwardTo<kTextPopupMethods>::SetDimensions, ForwardTo<kTextPopupMethods>::SetAttributes,
     ForwardTo<kTextPopupMethods>::GetHeight},
    BoxSetLayout,
};

// The high half of the result is the background and the low half the foreground. Styles without a
// case of their own, such as 0 and 2, get 0x1F.
UINT8 MessageBoxAttribute(UINT32 Style) {
  switch (Style) {
    case 1: return 0x71;
    case 3: return 0x2F;
    case 4:
    case 5: return 0x4F;
    case 6:
    case 7: return 0x7F;
    default: return 0x1F;
  }
}

// Context is the address of a single byte, ModalResult in the modal loop; a value other than
// kNoAnswer ends that loop. Records of another kind are ignored.
VOID EFIAPI CopyChoiceResult(VOID *Context, VOID *, VOID *Data) {
  const auto *record = static_cast<const ControlCallbackRecord *>(Data);
  if (Context == nullptr || record == nullptr || record->Kind != kChoiceCallbackKind) return;
  *static_cast<UINT8 *>(Context) = (UINT8)(record->Result & 0xFF);
}

// Needs gTextPopups.Input to exist already; without it, or without a box, it returns kNoAnswer at
// once.
UINT8 RunTextModalLoop(TextMessageBox *Box) {
  TextPopupState &state = gTextPopups;
  state.ModalResult = kNoAnswer;
  TextInputSource *input = state.Input;
  if (Box == nullptr || input == nullptr) return kNoAnswer;
  ControlCallbackRecord record{kChoiceCallbackKind, sizeof(ControlCallbackRecord), 0};
  const ControlMethodTable *methods = MethodsOf(Box);
  methods->SetCallback(Box, &state.ModalResult, CopyChoiceResult, &record);
  while (state.ModalResult == kNoAnswer) {
    input->Methods->ClearInput(input);
    methods->Draw(Box);
    // A failed read leads to another draw and another wait, not to an answer.
    if (EFI_ERROR(input->Methods->GetNextInput(input))) continue;
    // If the box does not handle the input, an answer is discarded and the loop goes on.
    if (EFI_ERROR(methods->HandleAction(Box, &input->Record))) state.ModalResult = kNoAnswer;
    FlushScreenBuffer();
  }
  // The record lives on this function's stack, so the box must let go of its address before the
  // return.
  methods->SetCallback(Box, nullptr, nullptr, nullptr);
  return state.ModalResult;
}

}  // namespace vexo
