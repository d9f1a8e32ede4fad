/*
 * Edits a typed string, with a backup for Escape, on top of the popup's own methods. After Create,
 * SetValue and SetPasswordMode may come before Initialize, which sizes the popup and both buffers
 * from the control's PopupEditRecord. Keys get EFI_NOT_READY while there is no value. An edit
 * redraws through the object's method table, and Enter or Escape reports through Notify.
 */
#include "engine/text/TextEditPopup.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/text/KeyInput.h"
#include "engine/core/SecureWipe.h"
#include "engine/text/TextDrawing.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

// Key codes of keys without a character that the field ignores silently.
constexpr UINT32 kSilentKeyCodes[] = {0x1F, 0x55, 0x67};

// Popup is the first member, so the same pointer also serves the popup's methods.
TextEditPopup *AsEdit(VOID *Object) { return static_cast<TextEditPopup *>(Object); }

// Frees a buffer that may have held typed text, wiping it first.
VOID FreeTyped(CHAR16 **Buffer, UINTN Units) {
  if (Buffer == nullptr || *Buffer == nullptr) return;
  WipeMemory(*Buffer, Units * sizeof(CHAR16));
  FreeAndClear(Buffer);
}

// Valid only for a control built around a PopupEditRecord; the cast is not checked.
const PopupEditRecord *EditRecordOf(const TextEditPopup &edit) {
  return reinterpret_cast<const PopupEditRecord *>(ControlRecord(edit.Popup.Base.Control));
}

EFI_STATUS EFIAPI EditCreate(VOID **Object) {
  EFI_STATUS status = AllocateObject(Object, sizeof(TextEditPopup));
  if (EFI_ERROR(status)) return status;
  status = kTextPopupMethods.Create(Object);
  if (EFI_ERROR(status)) return status;
  static_cast<TextRootObject *>(*Object)->Methods = &kTextEditPopupMethods.Base;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI EditDestroy(VOID *Object, UINT8 Free) {
  TextEditPopup *edit = AsEdit(Object);
  // Free 0 keeps the block alive, because its fields are still needed below.
  kTextPopupMethods.Destroy(Object, 0);
  FreeAndClear(&edit->Popup.Title);
  if (edit->SavedScreen != nullptr) RestoreTextScreen(edit->SavedScreen);
  edit->SavedScreen = nullptr;
  if (Free) {
    const UINTN units = (UINTN)edit->MaximumLength + 1;
    // Wipes the larger of capacity and string. A shorter string copied over a longer one can leave
    // old units behind the terminator, so with MaximumLength 8 the value "abc" wipes 9 units, not
    // 4. Before Initialize MaximumLength is 0 and the string's own length decides.
    FreeTyped(&edit->Value, edit->Value ? StrLen16(edit->Value) + 1 > units ? StrLen16(edit->Value) + 1 : units : 0);
    FreeTyped(&edit->Backup, units);
    FreeAndClear(&edit->BlankLine);
    FreeAndClear(&edit->Popup.Footer);
    FreePoolBlock(Object);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI EditSetDimensions(VOID *Object, UINT16 Width, UINT16 Height) {
  kTextPopupMethods.SetDimensions(Object, Width, Height);
  TextEditPopup *edit = AsEdit(Object);
  FreeAndClear(&edit->BlankLine);
  // The blank line spans the inside of the frame, so it has to be rebuilt with each new width.
  edit->BlankLine = MakeBlankLine(Width > 2 ? Width - 2 : 0);
  return edit->BlankLine == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI EditInitialize(VOID *Object, const SetupControl *Control) {
  EFI_STATUS status = kTextPopupMethods.Initialize(Object, Control);
  if (EFI_ERROR(status)) return status;
  TextEditPopup *edit = AsEdit(Object);
  TextControlBase &base = edit->Popup.Base;
  GetEngineColourPair(14, &base.Foreground, &base.Background);
  base.Root.CallbackContext = nullptr;
  edit->Popup.Framed = 1;

  const PopupEditRecord *record = EditRecordOf(*edit);
  FreeAndClear(&edit->Popup.Title);
  edit->Popup.Title = GetHiiString(ControlPackage(base.Control), record->PromptId, nullptr);
  const UINTN titleWidth = edit->Popup.Title ? TextCells(edit->Popup.Title) : 0;
  UINTN width = (titleWidth > record->MaximumLength ? titleWidth : record->MaximumLength) + 4;
  UINTN height = base.Height;
  const UINTN room = gTextScreen.Columns > 10 ? (UINTN)gTextScreen.Columns - 10 : 1;
  if (width > room) {
    // A screen of 80 columns leaves room for 70. A wanted width of 100 adds one row, and so does
    // 140, as 140 / 70 - 1 is 1.
    height += width / room - (width % room == 0 ? 1 : 0);
    width = room;
  }

  // The value set before initialize is kept, cut to the maximum length.
  const UINTN units = (UINTN)record->MaximumLength + 1;
  auto *value = static_cast<CHAR16 *>(AllocateZeroPool(units * sizeof(CHAR16)));
  auto *backup = static_cast<CHAR16 *>(AllocateZeroPool(units * sizeof(CHAR16)));
  // Both buffers are obtained before the old value is touched, so running out of memory leaves it
  // in place.
  if (value == nullptr || backup == nullptr) {
    FreeAndClear(&value);
    FreeAndClear(&backup);
    return EFI_OUT_OF_RESOURCES;
  }
  if (edit->Value != nullptr) {
    StrCopy16(value, units, edit->Value);
    FreeTyped(&edit->Value, StrLen16(edit->Value) + 1);
  }
  edit->Value = value;
  FreeTyped(&edit->Backup, units);
  edit->Backup = backup;
  edit->MaximumLength = record->MaximumLength;
  // Taken once, so a second Initialize keeps the first picture for EditDestroy to restore.
  if (edit->SavedScreen == nullptr) edit->SavedScreen = SaveTextScreen();

  // The division is defined because room, and so width, is at least 1.
  height = edit->MaximumLength / width + height + 3;
  return MethodsOf(Object)->SetDimensions(Object, (UINT16)width, (UINT16)height);
}

EFI_STATUS EFIAPI EditDraw(VOID *Object) {
  TextEditPopup *edit = AsEdit(Object);
  kTextPopupMethods.Draw(Object);
  const TextControlBase &base = edit->Popup.Base;
  // Clears the inside of the frame first; the value starts one cell further right.
  if (edit->BlankLine != nullptr) DrawTextAt(base.Column + 1, base.Row + 2, edit->BlankLine, ControlAttribute(base));
  if (edit->Value == nullptr) return EFI_SUCCESS;
  std::u16string shown(edit->Value, StrLen16(edit->Value));
  if (edit->EchoCharacter != 0) shown.assign(shown.size(), edit->EchoCharacter);
  DrawTextAt(base.Column + 2, base.Row + 2, shown.c_str(), ControlAttribute(base));
  MarkRowsDirty(base.Row, (UINTN)base.Row + base.Height);
  return EFI_SUCCESS;
}

// Needs both a callback and its data block, which receives a live pointer to the value, not a
// copy. Cancelling passes NULL as data, though the block is filled. Width is in bytes without the
// terminator: 20 characters give 40.
VOID Notify(TextEditPopup &edit, bool cancel) {
  TextRootObject &root = edit.Popup.Base.Root;
  if (root.Callback == nullptr || root.CallbackData == nullptr) return;
  auto *data = static_cast<EditCallbackData *>(root.CallbackData);
  const PopupEditRecord *record = EditRecordOf(edit);
  data->VariableIndex = edit.Popup.Base.Control.VariableIndex;
  data->Offset = record->VarOffset;
  data->Width = (UINT32)record->MaximumLength * sizeof(CHAR16);
  data->Value = edit.Value;
  root.Callback(root.CallbackContext, &edit, cancel ? nullptr : data);
}

// Called before each change, but only the first call since Modified was cleared copies the value,
// so Escape goes back past all later edits.
VOID TakeBackup(TextEditPopup &edit) {
  if (edit.Modified || edit.Backup == nullptr) return;
  StrCopy16(edit.Backup, (UINTN)edit.MaximumLength + 1, edit.Value);
  edit.Modified = 1;
}

bool IsSilentKey(const KeyRecord &key) {
  if (key.ScanCode == 0 && key.UnicodeChar == 0) return true;
  UINT32 code = 0;
  std::memcpy(&code, key.Extra, sizeof(code));
  for (UINT32 silent : kSilentKeyCodes) {
    if (code == silent) return true;
  }
  return false;
}

EFI_STATUS EFIAPI EditHandleAction(VOID *Object, ActionRecord *Input) {
  if (Input == nullptr || Input->Kind == InputKind::None || Input->Kind == InputKind::Ticks) return EFI_UNSUPPORTED;
  if (Input->Kind != InputKind::Key) return EFI_SUCCESS;
  TextEditPopup *edit = AsEdit(Object);
  if (edit->Value == nullptr) return EFI_NOT_READY;
  const KeyRecord &key = Input->Payload.Key;
  const ControlMethodTable *methods = MethodsOf(Object);
  const UINTN length = StrLen16(edit->Value);
  switch (MapKey(key)) {
    case EngineAction::Left:
    case EngineAction::Right:
    case EngineAction::Up:
    case EngineAction::Down:
    case EngineAction::NextField:
      break;
    case EngineAction::Enter:
      Notify(*edit, false);
      // The accepted value becomes the base for the next backup.
      edit->Modified = 0;
      break;
    case EngineAction::Escape:
      // Restored before the report, so the callback finds the old value in place.
      if (edit->Modified && edit->Backup != nullptr) StrCopy16(edit->Value, (UINTN)edit->MaximumLength + 1, edit->Backup);
      Notify(*edit, true);
      edit->Modified = 0;
      break;
    case EngineAction::DeleteBack:
      if (length == 0) return EFI_SUCCESS;
      TakeBackup(*edit);
      edit->Value[length - 1] = 0;
      break;
    default: {
      const CHAR16 c = key.UnicodeChar;
      const bool printable = c >= u' ' && c <= u'~';
      // Outside password mode any unit but 0 and CR is taken, such as 0xE9; in password mode only
      // 0x20 to 0x7E.
      const bool accepted = printable || (c != 0 && c != CHAR_CARRIAGE_RETURN && !edit->PasswordMode);
      if (accepted && length < edit->MaximumLength) {
        TakeBackup(*edit);
        edit->Value[length] = c;
        // Fits because length is below MaximumLength and the buffer has one unit more.
        edit->Value[length + 1] = 0;
        break;
      }
      // Silent keys end here; a refused character or a full field runs the invalid key hook
      // instead.
      if (!accepted && (c == 0 || c == CHAR_CARRIAGE_RETURN) && IsSilentKey(key)) return EFI_SUCCESS;
      RunHook(HookId::HOOK_INVALID_KEY, EmptyMethod);
      return EFI_SUCCESS;
    }
  }
  // Goes through the object's table, so a Draw put in by the owner is used.
  methods->Draw(Object);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI EditSetFocus(VOID *Object, UINT8 Focus) {
  AsEdit(Object)->Popup.Base.Focus = Focus;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI EditSetPasswordMode(VOID *Object, UINT8 On) {
  TextEditPopup *edit = AsEdit(Object);
  edit->PasswordMode = On;
  if (On == 1) edit->EchoCharacter = u'*';
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI EditSetValue(VOID *Object, const CHAR16 *Value) {
  TextEditPopup *edit = AsEdit(Object);
  const UINTN needed = StrLen16(Value) + 1;
  const UINTN held = edit->Value != nullptr ? StrLen16(edit->Value) + 1 : 0;
  // Before Initialize there is no maximum, so the held string's size is the capacity. With maximum
  // 8, a value of 12 characters needs 13 units against 9 and gets a new buffer; it is not cut.
  const UINTN capacity = edit->MaximumLength != 0 ? (UINTN)edit->MaximumLength + 1 : held;
  if (edit->Value == nullptr || needed > capacity) {
    auto *grown = static_cast<CHAR16 *>(AllocateZeroPool((needed > capacity ? needed : capacity) * sizeof(CHAR16)));
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    FreeTyped(&edit->Value, held);
    edit->Value = grown;
  }
  StrCopy16(edit->Value, needed, Value ? Value : u"");
  return EFI_SUCCESS;
}

}  // namespace

// ForwardTo entries keep the popup's own behaviour. The initialisers are positional and must
// follow the order of ControlMethodTable.
constexpr EditPopupMethodTable kTextEditPopupMethods = {
    {EditCreate, EditDestroy, EditInitialize, EditDraw, EditHandleAction, ForwardTo<kTextPopupMethods>::SetCallback,
     EditSetFocus, ForwardTo<kTextPopupMethods>::SetPosition, EditSetDimensions, ForwardTo<kTextPopupMethods>::SetAttributes,
     ForwardTo<kTextPopupMethods>::GetHeight},
    EditSetPasswordMode,
    EditSetValue,
};

}  // namespace vexo
