/*
 * Supplies the base routines that text controls build on, and the source that feeds them input.
 * Each control's Create gets the block, runs its base's Create on it and stores its own table
 * last, so the most derived table stays in place. Destroy calls the base with Free 0, which leaves
 * the release of the block to the outermost call. The input source holds one pending record,
 * filled from timer ticks or a key read, and GetNextInput keeps reporting that record until
 * ClearInput empties it.
 */
#include "engine/text/TextObjects.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/text/KeyInput.h"
#include "engine/core/SecureWipe.h"

namespace vexo {

// An object that already exists is kept, which lets a derived Create allocate its larger size
// first and then pass the same block down to its base. The caller must therefore set the pointer
// to NULL before a fresh creation.
EFI_STATUS AllocateObject(VOID **Object, UINTN Size) {
  if (Object == nullptr) return EFI_INVALID_PARAMETER;
  if (*Object != nullptr) return EFI_SUCCESS;
  *Object = AllocateZeroPool(Size);
  return *Object == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

// Only the address of Record is stored, so the record must outlive every use of the control. Flag
// bit 0 and a nonzero record address are what BaseInitialize demands.
SetupControl MakePopupControl(EFI_HII_HANDLE Package, const VOID *Record) {
  SetupControl control{};
  control.HiiHandle = (UINT64)(UINTN)Package;
  control.ControlFlags = 1;
  control.QuestionOpcode = (UINT64)(UINTN)Record;
  return control;
}

EFI_STRING_ID RecordStringId(const SetupControl &Control) {
  const UINT8 *record = ControlRecord(Control);
  if (record == nullptr) return 0;
  EFI_STRING_ID id = 0;
  // Copied bytewise because the record is packed and its id need not be aligned.
  std::memcpy(&id, record + 2, sizeof(id));
  return id;
}

VOID GetEngineColourPair(UINTN First, UINT8 *Foreground, UINT8 *Background) {
  EngineOptionPointers options;
  // First is itself the index of the second slot, hence the strict upper bound: First 3 fills
  // Option[2] and Option[3].
  if (First >= 1 && First < kEngineOptionCount) {
    options.Option[First - 1] = Foreground;
    options.Option[First] = Background;
  }
  GetEngineColorsHook(options);
}

namespace {

// ---- TextRootObject ----
EFI_STATUS EFIAPI RootCreate(VOID **Object) {
  EFI_STATUS status = AllocateObject(Object, sizeof(TextRootObject));
  if (EFI_ERROR(status)) return status;
  static_cast<TextRootObject *>(*Object)->Methods = &kTextRootObjectMethods;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI RootDestroy(VOID *Object, UINT8 Free) {
  if (Free && Object != nullptr) FreePoolBlock(Object);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI RootInitialize(VOID *, const SetupControl *) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI RootDraw(VOID *) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI RootHandleAction(VOID *, ActionRecord *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI RootSetCallback(VOID *Object, VOID *Context, ControlCallback Callback, VOID *Data) {
  auto *root = static_cast<TextRootObject *>(Object);
  root->Callback = Callback;
  root->CallbackContext = Context;
  root->CallbackData = Data;
  return EFI_SUCCESS;
}

// ---- TextControlBase ----
EFI_STATUS EFIAPI BaseCreate(VOID **Object) {
  EFI_STATUS status = AllocateObject(Object, sizeof(TextControlBase));
  if (EFI_ERROR(status)) return status;
  // The block exists by now, so the root's Create allocates nothing and just sets its own table,
  // which is replaced two lines down.
  status = kTextRootObjectMethods.Create(Object);
  if (EFI_ERROR(status)) return status;
  static_cast<TextRootObject *>(*Object)->Methods = &kTextControlBaseMethods;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI BaseDestroy(VOID *Object, UINT8 Free) {
  kTextRootObjectMethods.Destroy(Object, 0);
  if (Free && Object != nullptr) FreePoolBlock(Object);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI BaseInitialize(VOID *Object, const SetupControl *Control) {
  kTextRootObjectMethods.Initialize(Object, Control);
  if (Control == nullptr || Control->QuestionOpcode == 0 || (Control->ControlFlags & 1) == 0) return EFI_UNSUPPORTED;
  // The control is copied by value, so the caller's may be a temporary; the record it points to is
  // not copied.
  static_cast<TextControlBase *>(Object)->Control = *Control;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI BaseSetFocus(VOID *, UINT8) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI BaseSetPosition(VOID *Object, UINT16 Column, UINT16 Row) {
  auto *base = static_cast<TextControlBase *>(Object);
  base->Column = Column;
  base->Row = Row;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI BaseSetDimensions(VOID *Object, UINT16 Width, UINT16 Height) {
  auto *base = static_cast<TextControlBase *>(Object);
  base->Width = Width;
  base->Height = Height;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI BaseSetAttributes(VOID *Object, UINT8 Foreground, UINT8 Background) {
  auto *base = static_cast<TextControlBase *>(Object);
  // Zero means keep the current colour, so a caller can change one half of the pair alone.
  if (Foreground != 0) base->Foreground = Foreground;
  if (Background != 0) base->Background = Background;
  return EFI_SUCCESS;
}

// ---- TextInputSource ----
VOID EFIAPI CountTick(EFI_EVENT, VOID *Context) { ++static_cast<TextInputSource *>(Context)->TickCount; }

// The timer gets the source itself as its context, so the block must stay allocated until the
// event is closed.
EFI_STATUS EFIAPI SourceCreate(TextInputSource **Source) {
  EFI_STATUS status = AllocateObject(reinterpret_cast<VOID **>(Source), sizeof(TextInputSource));
  if (EFI_ERROR(status)) return status;
  TextInputSource *source = *Source;
  source->Methods = &kTextInputSourceMethods;
  // Without the timer the source still delivers keys.
  CreateTimerEvent(&source->Timer, CountTick, source, TimerPeriodic, kInputTickUnits, TPL_CALLBACK);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI SourceDestroy(TextInputSource *Source, UINT8 Free) {
  if (Source == nullptr) return EFI_SUCCESS;
  // The timer goes first, since a later tick would write to TickCount in a freed block.
  CloseEventAndClear(&Source->Timer);
  WipeMemory(&Source->Record, sizeof(Source->Record));
  if (Free) FreePoolBlock(Source);
  return EFI_SUCCESS;
}
// Looks for a pending record, then ticks, then a key. Ticks that pile up are merged: three ticks
// during a slow redraw arrive as one record with Ticks 3.
EFI_STATUS EFIAPI SourceGetNextInput(TextInputSource *Source) {
  if (Source->Record.Kind != InputKind::None) return EFI_SUCCESS;
  if (Source->TickCount != 0) {
    Source->Record.Kind = InputKind::Ticks;
    Source->Record.Payload.Ticks = Source->TickCount;
    Source->TickCount = 0;
    return EFI_SUCCESS;
  }
  KeyRecord key{};
  // No key within the wait is the ordinary idle result, and the record stays at None.
  if (EFI_ERROR(ReadKeyWithTimeout(&key))) return EFI_UNSUPPORTED;
  Source->Record.Kind = InputKind::Key;
  Source->Record.Payload.Key = key;
  // The record now holds the key, so the stack copy is wiped to leave no keystroke behind.
  WipeMemory(&key, sizeof(key));
  return EFI_SUCCESS;
}
// Must be called once a record has been handled; otherwise GetNextInput returns the same one again
// and reads no new key.
EFI_STATUS EFIAPI SourceClearInput(TextInputSource *Source) {
  Source->Record.Kind = InputKind::None;
  WipeMemory(&Source->Record.Payload, sizeof(Source->Record.Payload));
  return EFI_SUCCESS;
}

}  // namespace

constexpr ControlMethodTable kTextRootObjectMethods = {
    RootCreate, RootDestroy, RootInitialize, RootDraw, RootHandleAction, RootSetCallback,
    nullptr,    nullptr,     nullptr,        nullptr,  nullptr,
};

// GetHeight is null here, so a derived table has to name its own routine rather than forward that
// slot.
constexpr ControlMethodTable kTextControlBaseMethods = {
    BaseCreate,       BaseDestroy,     BaseInitialize,    RootDraw,          RootHandleAction, RootSetCallback,
    BaseSetFocus,     BaseSetPosition, BaseSetDimensions, BaseSetAttributes, nullptr,
};

constexpr InputSourceMethodTable kTextInputSourceMethods = {SourceCreate, SourceDestroy, SourceGetNextInput,
                                                        SourceClearInput};

EFI_STATUS CreateInputSource(TextInputSource **Source) {
  if (Source == nullptr) return EFI_INVALID_PARAMETER;
  return kTextInputSourceMethods.Create(Source);
}

// Clearing the caller's pointer makes a second call harmless and lets CreateInputSource allocate
// anew through it.
VOID DestroyInputSource(TextInputSource **Source) {
  if (Source == nullptr || *Source == nullptr) return;
  kTextInputSourceMethods.Destroy(*Source, 1);
  *Source = nullptr;
}

}  // namespace vexo
