// The multi-field entry dialog: a framed popup with one edit field per item, moved through
// with the arrows, Enter and Tab, each field with its character filter.
#include <string>
#include <vector>

#include "engine/core/DisplayWidth.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/KeyInput.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/TextEditPopup.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

constexpr UINT16 kStringControlType = 19;
// Bright white; used alone as an attribute it also means a black background.
constexpr UINT8 kCurrentForeground = 0x0F;

struct EntryField {
  TextEditPopup *Edit = nullptr;
  PopupEditRecord Record{};
  ControlMethodTable Methods{};  // the edit popup's table with the dialog's field draw
  std::u16string Prompt;
  bool Current = false;
};

// Items belong to the caller; Frame and the edit popups are owned here until DestroyDialog.
struct EntryDialog {
  TextPopup *Frame = nullptr;
  std::vector<EntryField> Fields;
  TextEntryItem *Items = nullptr;
  EntryFilterRoutine Filter = nullptr;
  UINTN FieldOffset = 0;
};

// A draw method gets only its object, so the dialog reaches DrawEntryField through this pointer.
// It is set just while RunEntryLoop runs; a draw at another time returns EFI_NOT_READY.
EntryDialog *gRunningDialog = nullptr;  // the dialog whose fields the field draw paints

// RunEntryLoop acts on Enter and Escape itself, so the fields have nothing to report.
VOID EFIAPI IgnoreFieldCallback(VOID *, VOID *, VOID *) {}

// Finds the field by the popup's address and lays it out leftwards and rightwards from
// base.Column. With column 20, a prompt of 8 cells and maximum 10, the prompt starts at 10, "["
// stands at 20, the value at 21 and "]" at 31.
EFI_STATUS EFIAPI DrawEntryField(VOID *Object) {
  if (gRunningDialog == nullptr) return EFI_NOT_READY;
  const EntryField *field = nullptr;
  for (const EntryField &f : gRunningDialog->Fields) {
    if (f.Edit == Object) field = &f;
  }
  if (field == nullptr) return EFI_NOT_FOUND;
  const TextEditPopup &edit = *field->Edit;
  const TextControlBase &frame = gRunningDialog->Frame->Base;
  const TextControlBase &base = edit.Popup.Base;
  const UINT8 frameAttribute = ControlAttribute(frame);
  const UINT8 labelAttribute = field->Current ? (UINT8)(frame.Background | kCurrentForeground) : frameAttribute;
  const UINTN promptCells = TextCells(field->Prompt.c_str());
  const UINTN promptColumn = base.Column > promptCells + 2 ? base.Column - promptCells - 2 : 0;
  DrawTextAt(promptColumn, base.Row, field->Prompt.c_str(), labelAttribute);
  DrawTextAt(base.Column, base.Row, u"[", labelAttribute);
  DrawTextAt(base.Column + edit.MaximumLength + 1, base.Row, u"]", labelAttribute);
  const std::u16string blank(edit.MaximumLength, u' ');
  // Blanks the whole field first, so a shortened value leaves no old characters.
  DrawTextAt(base.Column + 1, base.Row, blank.c_str(), field->Current ? frame.Foreground : frameAttribute);
  std::u16string shown(edit.Value ? edit.Value : u"", StrLen16(edit.Value));
  if (edit.PasswordMode) shown.assign(shown.size(), u'*');
  DrawTextAt(base.Column + 1, base.Row, shown.c_str(), field->Current ? kCurrentForeground : frameAttribute);
  return EFI_SUCCESS;
}

bool Accepts(const EntryDialog &dialog, UINTN index, CHAR16 c) {
  const bool digit = c >= u'0' && c <= u'9';
  const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  switch (static_cast<EntryFilter>(dialog.Items[index].Filter)) {
    case EntryFilter::Digits: return digit;
    case EntryFilter::Letters: return letter;
    case EntryFilter::LettersAndDigits: return digit || letter;
    case EntryFilter::Routine:
      // The routine sees the value before c is added. Without a routine every character passes, as
      // it does for a filter value not listed here.
      return dialog.Filter == nullptr || dialog.Filter(index, c, dialog.Fields[index].Edit->Value) != 0;
    default: return true;
  }
}

// The loop: 0 when accepted, 1 on escape.
UINT8 RunEntryLoop(EntryDialog &dialog) {
  TextInputSource *input = nullptr;
  // A missing input source counts as escape, which RunDialog turns into EFI_ABORTED.
  if (EFI_ERROR(CreateInputSource(&input))) return 1;
  TextPopup &frame = *dialog.Frame;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  UINTN current = 0;
  UINT8 result = 255;
  // 255 means still running. Each pass repaints the frame and all fields and flushes before asking
  // for input, so a continue below shows its effect on the next pass.
  while (result == 255) {
    input->Methods->ClearInput(input);
    kTextPopupMethods.Draw(&frame);
    for (UINTN i = 0; i < dialog.Fields.size(); ++i) {
      EntryField &field = dialog.Fields[i];
      field.Current = i == current;
      // The frame's first row is its border, so field 0 sits one row down.
      field.Methods.SetPosition(field.Edit, (UINT16)(frame.Base.Column + dialog.FieldOffset),
                                (UINT16)(frame.Base.Row + 1 + i));
      field.Methods.Draw(field.Edit);
    }
    MarkRowsDirty(frame.Base.Row > 2 ? frame.Base.Row - 2 : 0, (UINTN)frame.Base.Row + frame.Base.Height);
    FlushScreenBuffer();
    if (EFI_ERROR(input->Methods->GetNextInput(input)) || input->Record.Kind != InputKind::Key) continue;
    const KeyRecord key = input->Record.Payload.Key;
    const EngineAction action = MapKey(key);
    // At least one field exists, since ShowTextEntryDialog refuses a count of 0.
    const UINTN last = dialog.Fields.size() - 1;
    switch (action) {
      // Movement stops at the first and last field and does not wrap round.
      case EngineAction::Up: current = current > 0 ? current - 1 : 0; continue;
      case EngineAction::Down:
      case EngineAction::NextField: current = current < last ? current + 1 : last; continue;
      case EngineAction::Home: current = 0; continue;
      case EngineAction::End: current = last; continue;
      default: break;
    }
    EntryField &field = dialog.Fields[current];
    // Printable characters pass the field's filter; control keys reach the field as they are.
    if (key.UnicodeChar >= u' ' && !Accepts(dialog, current, key.UnicodeChar)) continue;
    // Enter and Escape pass through the field too: Escape puts this field's earlier value back,
    // Enter makes its value the new base. The handler redraws through Root.Methods and so reaches
    // DrawEntryField.
    field.Methods.HandleAction(field.Edit, &input->Record);
    if (out != nullptr) {
      const UINTN length = StrLen16(field.Edit->Value);
      out->SetAttribute(out, ControlAttribute(field.Edit->Popup.Base));
      out->SetCursorPosition(out, field.Edit->Popup.Base.Column + 1 + length, field.Edit->Popup.Base.Row);
      out->EnableCursor(out, length <= field.Edit->MaximumLength ? TRUE : FALSE);
    }
    if (action == EngineAction::Escape) {
      result = 1;
    } else if (action == EngineAction::Enter) {
      // With three fields, Enter moves on from the first two and accepts the dialog on the third.
      if (current == last) result = 0;
      else ++current;
    }
  }
  DestroyInputSource(&input);
  return result;
}

EFI_STATUS BuildFields(EntryDialog &dialog, EFI_HII_HANDLE package, UINTN count, UINTN *widestPrompt,
                       UINTN *largestMaximum) {
  // Sized once up front: Root.Methods points into the elements, and a later resize could move
  // them.
  dialog.Fields.resize(count);
  for (UINTN i = 0; i < count; ++i) {
    const TextEntryItem &item = dialog.Items[i];
    if (item.Buffer == nullptr || item.MaximumLength == 0) return EFI_INVALID_PARAMETER;
    EntryField &field = dialog.Fields[i];
    field.Record = {0x1C, 16, item.PromptId, {}, 0, {}, item.MaximumLength, 0};
    VOID *object = nullptr;
    EFI_STATUS status = kTextEditPopupMethods.Base.Create(&object);
    // Stored before the check, so DestroyDialog can free it after a failure.
    field.Edit = static_cast<TextEditPopup *>(object);
    if (EFI_ERROR(status)) return status;
    SetupControl control = MakePopupControl(package, &field.Record);
    control.ControlType = kStringControlType;
    // No maximum is known before Initialize, so the whole buffer goes in and Initialize then cuts
    // it to the item's maximum.
    kTextEditPopupMethods.SetValue(object, item.Buffer);
    kTextEditPopupMethods.SetPasswordMode(object, item.Hidden == 1 ? 1 : 0);
    status = kTextEditPopupMethods.Base.Initialize(object, &control);
    if (EFI_ERROR(status)) return status;
    // These settings follow Initialize because it sets the frame flag and a popup size itself. A
    // maximum of 10 gives 12 cells, brackets included, in one row.
    field.Edit->Popup.Framed = 0;
    field.Edit->Popup.Sectioned = 0;
    kTextEditPopupMethods.Base.SetCallback(object, nullptr, IgnoreFieldCallback, nullptr);
    kTextEditPopupMethods.Base.SetDimensions(object, (UINT16)(item.MaximumLength + 2), 1);
    field.Methods = kTextEditPopupMethods.Base;
    field.Methods.Draw = DrawEntryField;
    // From here on, calls through the object use the dialog's draw.
    field.Edit->Popup.Base.Root.Methods = &field.Methods;
    if (field.Edit->Popup.Title != nullptr) field.Prompt = field.Edit->Popup.Title;
    const UINTN cells = TextCells(field.Prompt.c_str());
    if (cells > *widestPrompt) *widestPrompt = cells;
    if (item.MaximumLength > *largestMaximum) *largestMaximum = item.MaximumLength;
  }
  return EFI_SUCCESS;
}

// Runs after success and failure alike, so a field without a popup and a missing frame are passed
// over.
VOID DestroyDialog(EntryDialog &dialog) {
  for (EntryField &field : dialog.Fields) {
    if (field.Edit == nullptr) continue;
    // The shared table goes back first, so the popup no longer depends on memory in the field.
    field.Edit->Popup.Base.Root.Methods = &kTextEditPopupMethods.Base;
    kTextEditPopupMethods.Base.Destroy(field.Edit, 1);
    field.Edit = nullptr;
  }
  if (dialog.Frame != nullptr) kTextPopupMethods.Destroy(dialog.Frame, 1);
  dialog.Frame = nullptr;
}

EFI_STATUS RunDialog(EntryDialog &dialog, EFI_HII_HANDLE package, EFI_STRING_ID titleId, UINTN count) {
  VOID *frameObject = nullptr;
  EFI_STATUS status = kTextPopupMethods.Create(&frameObject);
  dialog.Frame = static_cast<TextPopup *>(frameObject);
  if (EFI_ERROR(status)) return status;
  TextPopup &frame = *dialog.Frame;
  frame.Sectioned = 1;
  frame.Framed = 1;
  GetEngineColourPair(14, &frame.Base.Foreground, &frame.Base.Background);
  frame.Title = titleId != kNoStringId ? GetHiiString(package, titleId, nullptr) : nullptr;
  if (frame.Title == nullptr || frame.Title[0] == 0) return EFI_UNSUPPORTED;

  UINTN widestPrompt = 0, largestMaximum = 0;
  status = BuildFields(dialog, package, count, &widestPrompt, &largestMaximum);
  if (EFI_ERROR(status)) return status;

  // Prompts of 10 cells and a maximum of 20 give width 42 and offset 16: 4 cells, prompt, 2 cells,
  // 22 cells of field, 4 cells.
  UINTN width = widestPrompt + largestMaximum + 12;
  const UINTN titleWidth = TextCells(frame.Title);
  if (titleWidth > width) {
    // In the same case a title of 50 makes the width 58; the 26 spare cells put the field at 10 +
    // 13 = 23.
    width = titleWidth + 8;
    const UINTN spare = width > largestMaximum + widestPrompt + 2 ? width - largestMaximum - widestPrompt - 2 : 0;
    dialog.FieldOffset = widestPrompt + spare / 2;
  } else {
    dialog.FieldOffset = widestPrompt + 6;
  }
  const UINTN height = count + 2;
  if (width > gTextScreen.Columns - 2 || height > gTextScreen.Rows - 2) return EFI_UNSUPPORTED;
  frame.Base.Width = (UINT16)width;
  frame.Base.Height = (UINT16)height;

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  // Kept so that the cursor's visibility can be put back after the loop.
  const BOOLEAN cursorWas = out && out->Mode ? out->Mode->CursorVisible : FALSE;
  if (out != nullptr) {
    out->EnableCursor(out, TRUE);
    out->SetAttribute(out, ControlAttribute(frame.Base));
  }
  gRunningDialog = &dialog;
  const UINT8 result = RunEntryLoop(dialog);
  gRunningDialog = nullptr;
  if (out != nullptr) out->EnableCursor(out, cursorWas);
  // Leaves the caller's buffers as they were.
  if (result == 1) return EFI_ABORTED;
  for (UINTN i = 0; i < count; ++i) {
    // Each item's buffer must have room for MaximumLength + 1 units.
    StrCopy16(dialog.Items[i].Buffer, (UINTN)dialog.Items[i].MaximumLength + 1, dialog.Fields[i].Edit->Value);
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS EFIAPI ShowTextEntryDialog(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, TextEntryItem *Items,
                                      UINTN ItemCount, EntryFilterRoutine Filter) {
  if (gST == nullptr || gST->ConOut == nullptr) return EFI_NOT_READY;
  if (Items == nullptr || ItemCount == 0) return EFI_INVALID_PARAMETER;
  // RaiseTPL returns the level in force; RestoreTPL then lowers it, so the dialog runs at
  // TPL_APPLICATION, where waiting for events is allowed.
  const EFI_TPL caller = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  EntryDialog dialog;
  dialog.Items = Items;
  dialog.Filter = Filter;
  const EFI_STATUS status = RunDialog(dialog, Package, TitleId, ItemCount);
  DestroyDialog(dialog);
  // RestoreTPL must not raise the level, so it goes to the top first and from there down to the
  // caller's.
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(caller);
  return status;
}

}  // namespace vexo
