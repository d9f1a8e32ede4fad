/*
 * Shows popups on the text console as boxes built from a template of two string ids. The caller's
 * texts go into the engine's own string package first; the box is then created, initialized, given
 * a layout and drawn. Modal boxes read input until a button, an exit key or a plain key press ends
 * them, and release box and input source before returning. The progress and timed boxes outlive
 * the call that opens them, so their templates are static. gTextPopups carries the timed box, its
 * timer and the reusable string ids from call to call.
 */
#include "engine/text/PostTextPopups.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/KeyInput.h"
#include "engine/text/TextPopupState.h"

namespace vexo {
namespace {

// Because these ids are not zero, StoreEngineString overwrites the two strings in place when a
// progress box opens.
constexpr EFI_STRING_ID kProgressTitleId = 118;
constexpr EFI_STRING_ID kProgressTextId = 119;
// UEFI timers count in steps of 100 ns, so a second is ten million of them.
constexpr UINT64 kUnitsPerSecond = 10000000;

MessageBoxTemplate MakeTemplate(EFI_STRING_ID title, EFI_STRING_ID text) {
  return MakeMessageBoxTemplate(title, text, (UINT64)(UINTN)kOwnPackageList);
}

// The template of a box routine with its texts stored under the routine's ids.
EFI_STATUS StoreTexts(const CHAR16 *title, const CHAR16 *text, EFI_STRING_ID *titleId, EFI_STRING_ID *textId,
                      MessageBoxTemplate *out) {
  // A null title is not stored and becomes id 0 in the template. The template is filled in even
  // when storing fails, so callers must test the status before they use it.
  EFI_STATUS status = EFI_SUCCESS;
  if (title != nullptr) status = StoreEngineString(titleId, title);
  if (!EFI_ERROR(status)) status = StoreEngineString(textId, text);
  *out = MakeTemplate(title != nullptr ? *titleId : 0, *textId);
  return status;
}

// Success is judged by the pointer, not by the status of CreateInputSource. A source that already
// exists is reused.
bool EnsureTextInput() {
  if (gTextPopups.Input == nullptr) CreateInputSource(&gTextPopups.Input);
  return gTextPopups.Input != nullptr;
}

// Clearing the caller's pointer makes a second call harmless, which the error paths rely on when
// no box was made.
VOID DestroyBox(TextMessageBox **box) {
  if (*box == nullptr) return;
  kTextMessageBoxMethods.Base.Destroy(*box, 1);
  *box = nullptr;
}

// Creates and initializes a box over Template; the box, or an error.
EFI_STATUS MakeBox(const MessageBoxTemplate *tmpl, UINT32 style, const CHAR16 *footer, TextMessageBox **out) {
  // Starts out null so that the shared error exit can hand it to DestroyBox even if Create
  // produced nothing.
  VOID *object = nullptr;
  EFI_STATUS status = kTextMessageBoxMethods.Base.Create(&object);
  auto *box = static_cast<TextMessageBox *>(object);
  if (!EFI_ERROR(status)) {
    // Style and footer are put in place before Initialize runs. The box gets its own copy of the
    // footer, so the caller's string may go away afterwards.
    box->ColourStyle = style;
    if (footer != nullptr) {
      box->Footer = DuplicateWideString(footer);
      if (box->Footer == nullptr) status = EFI_OUT_OF_RESOURCES;
    }
  }
  if (!EFI_ERROR(status)) {
    const SetupControl control = MakePopupControl(kOwnPackageList, tmpl);
    status = kTextMessageBoxMethods.Base.Initialize(object, &control);
  }
  // One exit for a failed Create, footer copy or Initialize: the partly built box is destroyed and
  // *out is left unwritten.
  if (EFI_ERROR(status)) {
    DestroyBox(&box);
    return status;
  }
  *out = box;
  return EFI_SUCCESS;
}

// Runs when the timer of ShowTimedTextBox fires. The box and event slots are both emptied, so the
// next timed box does not close or destroy the same objects a second time.
VOID EFIAPI TimedBoxExpired(EFI_EVENT Event, VOID *) {
  DestroyBox(&gTextPopups.TimedBox);
  gTextPopups.TimedEvent = nullptr;
  gBS->CloseEvent(Event);
}

}  // namespace

EFI_STATUS StoreEngineString(EFI_STRING_ID *Id, const CHAR16 *Text) {
  if (Id == nullptr || Text == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_HII_HANDLE own = (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  // Id 0 means that no string exists yet. The new id is handed back only on success, so a failed
  // attempt leaves 0 and the next call tries again; later calls reuse the id instead of adding
  // strings.
  if (*Id == 0) {
    const EFI_STRING_ID id = NewStringAllLanguages(own, Text);
    if (id == kNoStringId) return EFI_NOT_FOUND;
    *Id = id;
    return EFI_SUCCESS;
  }
  // The text is passed as an argument of "%s" rather than as the format, so a percent sign in it,
  // as in "50% done", is stored literally.
  return SetHiiStringPrintf(own, *Id, u"%s", Text);
}

// Runs a box from creation to destruction. It does not create gTextPopups.Input itself;
// ShowTextMessage does that beforehand. A loop that ends without a choice is reported as
// EFI_NOT_READY.
EFI_STATUS RunModalMessageBox(const MessageBoxTemplate *Template, UINT8 Layout, UINT8 *Answer) {
  *Answer = kNoAnswer;
  if (Template == nullptr) return EFI_INVALID_PARAMETER;
  TextMessageBox *box = nullptr;
  EFI_STATUS status = MakeBox(Template, 0, nullptr, &box);
  if (EFI_ERROR(status)) return status;
  kTextMessageBoxMethods.SetLayout(box, Layout);
  *Answer = RunTextModalLoop(box);
  DestroyBox(&box);
  return *Answer == kNoAnswer ? EFI_NOT_READY : EFI_SUCCESS;
}

// Drops the status, so a box that could not be created and one that ended without a choice both
// come back as kNoAnswer.
UINT8 ShowModalMessageBox(const MessageBoxTemplate *Template, UINT8 Layout) {
  UINT8 answer = kNoAnswer;
  RunModalMessageBox(Template, Layout, &answer);
  return answer;
}

EFI_STATUS EFIAPI ShowTextMessage(const CHAR16 *Title, const CHAR16 *Message, UINT8 Layout, UINT8 *Result) {
  // Set before the arguments are checked, so a call rejected for a null message still leaves a
  // defined answer.
  if (Result != nullptr) *Result = kNoAnswer;
  if (Message == nullptr || Result == nullptr) return EFI_INVALID_PARAMETER;
  MessageBoxTemplate tmpl{};
  EFI_STATUS status =
      StoreTexts(Title, Message, &gTextPopups.MessageTitleId, &gTextPopups.MessageTextId, &tmpl);
  if (EFI_ERROR(status)) return status;
  if (!EnsureTextInput()) return EFI_OUT_OF_RESOURCES;
  status = RunModalMessageBox(&tmpl, Layout, Result);
  // Released whatever the box returned; the next popup makes a new source through EnsureTextInput.
  DestroyInputSource(&gTextPopups.Input);
  return status;
}

EFI_STATUS EFIAPI ShowTextMessageBox(const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Footer,
                                     UINT32 ColourStyle, UINT8 Layout, const EFI_STRING_ID *ButtonIds,
                                     UINT16 ButtonCount, const ExitKeyRecord *ExitKeys, UINT16 ExitKeyCount,
                                     UINT8 *Result, ExitKeyRecord *Key) {
  if (gST == nullptr || gST->ConIn == nullptr) return EFI_NOT_READY;
  // Just the low four bits pick the layout in this test, so 0x12 and 0x02 are treated alike.
  const bool custom = (Layout & 0x0F) == static_cast<UINT8>(ButtonLayout::Custom);
  if (Title == nullptr || Message == nullptr || (custom && ButtonIds == nullptr) ||
      (ButtonCount != 0 && ButtonIds == nullptr) || (ExitKeyCount != 0 && ExitKeys == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if (custom && ButtonCount > 4) return EFI_UNSUPPORTED;
  if (Result != nullptr) *Result = kNoAnswer;

  MessageBoxTemplate tmpl{};
  EFI_STATUS status = StoreTexts(Title, Message, &gTextPopups.BoxTitleId, &gTextPopups.BoxTextId, &tmpl);
  if (EFI_ERROR(status)) return status;
  if (!EnsureTextInput()) return EFI_OUT_OF_RESOURCES;
  TextMessageBox *box = nullptr;
  // The clear-screen bit is a request to this function, not a colour, so it is taken out of the
  // style here and acted on before the first draw.
  status = MakeBox(&tmpl, ColourStyle & ~kClearScreenStyle, Footer, &box);
  if (!EFI_ERROR(status) && ButtonCount != 0) {
    // The ids are copied into memory held by the box, so it does not depend on the caller's array.
    box->ButtonIds = static_cast<EFI_STRING_ID *>(AllocateZeroPool(ButtonCount * sizeof(EFI_STRING_ID)));
    if (box->ButtonIds == nullptr) status = EFI_OUT_OF_RESOURCES;
    for (UINT16 i = 0; box->ButtonIds != nullptr && i < ButtonCount; ++i) box->ButtonIds[i] = ButtonIds[i];
    box->ButtonCount = ButtonCount;
  }
  if (EFI_ERROR(status)) {
    DestroyBox(&box);
    DestroyInputSource(&gTextPopups.Input);
    return status;
  }
  kTextMessageBoxMethods.SetLayout(box, Layout);
  if (ColourStyle & kClearScreenStyle) ClearScreenAndConsole();

  TextPopupState &state = gTextPopups;
  TextInputSource *input = state.Input;
  // kNoAnswer marks "still open". The callback registered below writes the chosen button here, and
  // the loop watches for the change.
  state.ModalResult = kNoAnswer;
  ControlCallbackRecord record{kChoiceCallbackKind, sizeof(ControlCallbackRecord), 0};
  const ControlMethodTable *methods = MethodsOf(box);
  methods->SetCallback(box, &state.ModalResult, CopyChoiceResult, &record);
  for (;;) {
    input->Methods->ClearInput(input);
    methods->Draw(box);
    // Without input the pass starts over, which also draws the box again.
    if (EFI_ERROR(input->Methods->GetNextInput(input))) continue;
    // Copied first because HandleAction gets the live record by pointer; the exit keys are
    // compared with the key as it was read.
    const ActionRecord received = input->Record;
    methods->HandleAction(box, &input->Record);
    FlushScreenBuffer();
    if (received.Kind == InputKind::Key) {
      const KeyRecord &key = received.Payload.Key;
      bool exitKey = false;
      for (UINT16 i = 0; i < ExitKeyCount && !exitKey; ++i) {
        exitKey = KeyMatches(key, ExitKeys[i].ScanCode, ExitKeys[i].UnicodeChar, ExitKeys[i].ShiftState);
      }
      // Exit keys are tested before the button result. If one key does both, the box ends as an
      // exit key and *Result stays kNoAnswer.
      if (exitKey) {
        if (Key != nullptr) *Key = {key.ScanCode, key.UnicodeChar, key.KeyShiftState};
        break;
      }
      // With no exit keys given and layout 0, whichever key arrives closes the box, again leaving
      // kNoAnswer.
      if (ExitKeyCount == 0 && box->Layout == 0) break;
    }
    if (state.ModalResult != kNoAnswer) {
      if (Result != nullptr) *Result = state.ModalResult;
      break;
    }
  }
  DestroyBox(&box);
  DestroyInputSource(&gTextPopups.Input);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShowTextProgressBox(UINTN Operation, const CHAR16 *Title, const CHAR16 *Message,
                                      const CHAR16 *Footer, UINTN Percentage, VOID **Box, ExitKeyRecord *Key) {
  if (Box == nullptr) return EFI_INVALID_PARAMETER;
  switch (static_cast<ProgressOperation>(Operation)) {
    case ProgressOperation::Open: {
      // Local copies of the fixed ids; a null title or message leaves the string already stored
      // under its id.
      EFI_STRING_ID titleId = kProgressTitleId, textId = kProgressTextId;
      if (Title != nullptr) StoreEngineString(&titleId, Title);
      if (Message != nullptr) StoreEngineString(&textId, Message);
      // Static storage keeps the template valid after the return, while the box is still up.
      static MessageBoxTemplate progressTemplate;
      progressTemplate = MakeTemplate(kProgressTitleId, kProgressTextId);
      TextMessageBox *box = nullptr;
      EFI_STATUS status = MakeBox(&progressTemplate, 0, Footer, &box);
      if (EFI_ERROR(status)) return EFI_UNSUPPORTED;
      box->Progress = 0;
      kTextMessageBoxMethods.SetLayout(box, static_cast<UINT8>(ButtonLayout::Progress));
      *Box = box;
      MethodsOf(box)->Draw(box);
      FlushScreenBuffer();
      return EFI_SUCCESS;
    }
    case ProgressOperation::Update: {
      auto *box = static_cast<TextMessageBox *>(*Box);
      if (box == nullptr) return EFI_UNSUPPORTED;
      // Values over 100 are cut, so 130 is shown as 100.
      box->Progress = Percentage > 100 ? 100 : Percentage;
      // The memo is switched to the id of the new text only once that text has been stored. A
      // failure leaves the memo's id as it was, and the percentage is still drawn.
      if (Message != nullptr && !EFI_ERROR(StoreEngineString(&gTextPopups.ProgressTextId, Message)) &&
          box->Memo != nullptr) {
        box->MemoRecord.StringId = gTextPopups.ProgressTextId;
      }
      MethodsOf(box)->Draw(box);
      FlushScreenBuffer();
      // A source of its own, asked once per update, lets the caller notice a key without waiting
      // in a loop here. Without a key *Key is not written and the status is still success, so
      // callers should preset it.
      TextInputSource *input = nullptr;
      if (!EFI_ERROR(CreateInputSource(&input)) && !EFI_ERROR(input->Methods->GetNextInput(input)) &&
          input->Record.Kind == InputKind::Key && Key != nullptr) {
        const KeyRecord &key = input->Record.Payload.Key;
        *Key = {key.ScanCode, key.UnicodeChar, key.KeyShiftState};
      }
      DestroyInputSource(&input);
      return EFI_SUCCESS;
    }
    case ProgressOperation::Close: {
      auto *box = static_cast<TextMessageBox *>(*Box);
      // Closing with a null *Box is accepted, since DestroyBox ignores it.
      DestroyBox(&box);
      *Box = nullptr;
      return EFI_SUCCESS;
    }
  }
  // An operation outside the three known values does nothing and counts as success.
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShowTimedTextBox(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds, EFI_EVENT *Event) {
  if (Message == nullptr) return EFI_INVALID_PARAMETER;
  TextPopupState &state = gTextPopups;
  static MessageBoxTemplate timedTemplate;
  EFI_STATUS status = StoreTexts(Title, Message, &state.TimedTitleId, &state.TimedTextId, &timedTemplate);
  if (EFI_ERROR(status)) return status;
  // One slot: a box still up from an earlier call goes first, with its timer.
  CloseEventAndClear(&state.TimedEvent);
  // The old timer is closed by now, so it cannot fire later and take down the box that is about to
  // replace this one.
  DestroyBox(&state.TimedBox);
  status = MakeBox(&timedTemplate, 0, nullptr, &state.TimedBox);
  if (EFI_ERROR(status)) return status;
  kTextMessageBoxMethods.SetLayout(state.TimedBox, static_cast<UINT8>(ButtonLayout::None));
  MethodsOf(state.TimedBox)->Draw(state.TimedBox);
  // Zero seconds means no timer: the box stays until the next timed box replaces it, and *Event is
  // not written.
  if (Seconds == 0) return EFI_SUCCESS;
  // Three seconds become 30000000 units. The timer is relative and fires once.
  status = CreateTimerEvent(&state.TimedEvent, TimedBoxExpired, nullptr, TimerRelative, Seconds * kUnitsPerSecond,
                            TPL_CALLBACK);
  // This handle is valid until the timer expires or another timed box is shown, as both close the
  // event.
  if (Event != nullptr) *Event = state.TimedEvent;
  return status;
}

}  // namespace vexo
