// The class scheme of the text-mode objects: a table of routines per class, the object's
// first field pointing to it, a derived class running its base's routine first. The three
// base classes (root object, control base, input source) and the input record live here.
#pragma once

#include <uefi/Hii.h>
#include <uefi/KeyCode.h>
#include <uefi/Uefi.h>

#include <cstddef>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

enum class InputKind : UINT16 { None = 0, Key = 1, Ticks = 2, Pointer = 3 };

struct PointerInputRecord {
  UINT32 Row;
  UINT32 Column;
  UINT32 Action;
};

// The record that handle action receives: a key, counted timer ticks or a pointer action.
#pragma pack(push, 1)
struct ActionRecord {
  InputKind Kind;
  union {
    KeyRecord Key;
    UINT32 Ticks;
    PointerInputRecord Pointer;
    UINT8 Bytes[20];
  } Payload;
};
#pragma pack(pop)
static_assert(offsetof(ActionRecord, Payload) == 2);
static_assert(sizeof(ActionRecord::Payload) == 20);

inline constexpr UINT32 kChoiceCallbackKind = 3;

// What a box or menu reports to its caller: kind 3 carries the chosen button or item.
struct ControlCallbackRecord {
  UINT32 Kind;
  UINT32 Size;
  UINT64 Result;
};
static_assert(sizeof(ControlCallbackRecord) == 16);

using ControlCallback = VOID(EFIAPI *)(VOID *Context, VOID *Object, VOID *Data);

struct ControlMethodTable {
  EFI_STATUS(EFIAPI *Create)(VOID **Object);
  EFI_STATUS(EFIAPI *Destroy)(VOID *Object, UINT8 Free);
  EFI_STATUS(EFIAPI *Initialize)(VOID *Object, const SetupControl *Control);
  EFI_STATUS(EFIAPI *Draw)(VOID *Object);
  EFI_STATUS(EFIAPI *HandleAction)(VOID *Object, ActionRecord *Input);
  EFI_STATUS(EFIAPI *SetCallback)(VOID *Object, VOID *Context, ControlCallback Callback, VOID *Data);
  EFI_STATUS(EFIAPI *SetFocus)(VOID *Object, UINT8 Focus);
  EFI_STATUS(EFIAPI *SetPosition)(VOID *Object, UINT16 Column, UINT16 Row);
  EFI_STATUS(EFIAPI *SetDimensions)(VOID *Object, UINT16 Width, UINT16 Height);
  EFI_STATUS(EFIAPI *SetAttributes)(VOID *Object, UINT8 Foreground, UINT8 Background);
  EFI_STATUS(EFIAPI *GetHeight)(VOID *Object, const SetupControl *Control, UINT16 *Height);
};

struct TextRootObject {
  const ControlMethodTable *Methods;
  ControlCallback Callback;
  VOID *CallbackContext;
  VOID *CallbackData;
};
static_assert(sizeof(TextRootObject) == 32);

struct TextControlBase {
  TextRootObject Root;
  SetupControl Control;
  UINT16 Column;
  UINT16 Row;
  UINT16 Width;
  UINT16 Height;
  UINT8 Foreground;
  UINT8 Background;
  UINT8 Focus;
};

inline UINT8 ControlAttribute(const TextControlBase &c) { return (UINT8)(c.Foreground | c.Background); }

// Root slots 0-5 (the rest are empty) and the control base's ten slots.
extern const ControlMethodTable kTextRootObjectMethods;
extern const ControlMethodTable kTextControlBaseMethods;

// Routines that forward a slot to a base class's table when called, so that a class table
// can name its base's behaviour and still be constant data.
template <const ControlMethodTable &Base>
struct ForwardTo {
  static EFI_STATUS EFIAPI Initialize(VOID *o, const SetupControl *c) { return Base.Initialize(o, c); }
  static EFI_STATUS EFIAPI Draw(VOID *o) { return Base.Draw(o); }
  static EFI_STATUS EFIAPI HandleAction(VOID *o, ActionRecord *i) { return Base.HandleAction(o, i); }
  static EFI_STATUS EFIAPI SetCallback(VOID *o, VOID *c, ControlCallback f, VOID *d) {
    return Base.SetCallback(o, c, f, d);
  }
  static EFI_STATUS EFIAPI SetFocus(VOID *o, UINT8 f) { return Base.SetFocus(o, f); }
  static EFI_STATUS EFIAPI SetPosition(VOID *o, UINT16 c, UINT16 r) { return Base.SetPosition(o, c, r); }
  static EFI_STATUS EFIAPI SetDimensions(VOID *o, UINT16 w, UINT16 h) { return Base.SetDimensions(o, w, h); }
  static EFI_STATUS EFIAPI SetAttributes(VOID *o, UINT8 f, UINT8 b) { return Base.SetAttributes(o, f, b); }
  static EFI_STATUS EFIAPI GetHeight(VOID *o, const SetupControl *c, UINT16 *h) { return Base.GetHeight(o, c, h); }
};

// Calls a slot through the object's own table.
inline const ControlMethodTable *MethodsOf(VOID *Object) { return static_cast<TextRootObject *>(Object)->Methods; }

// Allocates Size zero bytes into *Object when it is NULL.
EFI_STATUS AllocateObject(VOID **Object, UINTN Size);

// A synthetic control record of the popups: the package of the texts, flags bit 0 and the
// small record that names the text.
SetupControl MakePopupControl(EFI_HII_HANDLE Package, const VOID *Record);
inline EFI_HII_HANDLE ControlPackage(const SetupControl &c) { return (EFI_HII_HANDLE)(UINTN)c.HiiHandle; }
inline const UINT8 *ControlRecord(const SetupControl &c) { return (const UINT8 *)(UINTN)c.QuestionOpcode; }

#pragma pack(push, 1)
// The 7-byte text record {opcode 0x02, length 7, string id}.
struct PopupTextRecord {
  UINT8 OpCode;
  UINT8 Length;
  EFI_STRING_ID StringId;
  UINT8 Reserved[3];
};
// The 16-byte edit record {opcode 0x1C, length 16, prompt id, ..., maximum length at 14}.
struct PopupEditRecord {
  UINT8 OpCode;
  UINT8 Length;
  EFI_STRING_ID PromptId;
  UINT8 Reserved0[6];
  UINT16 VarOffset;
  UINT8 Reserved1[2];
  UINT8 MaximumLength;
  UINT8 Reserved2;
};
#pragma pack(pop)
static_assert(sizeof(PopupTextRecord) == 7);
static_assert(sizeof(PopupEditRecord) == 16);
static_assert(offsetof(PopupEditRecord, VarOffset) == 10);
static_assert(offsetof(PopupEditRecord, MaximumLength) == 14);

inline PopupTextRecord MakeTextRecord(EFI_STRING_ID Id) { return {0x02, 7, Id, {}}; }
// The string id that a text or edit record names (both keep it at offset 2).
EFI_STRING_ID RecordStringId(const SetupControl &Control);

// The text-mode input source: keys read with the 50 ms wait and 100 ms timer ticks.
struct TextInputSource;
struct InputSourceMethodTable {
  EFI_STATUS(EFIAPI *Create)(TextInputSource **Source);
  EFI_STATUS(EFIAPI *Destroy)(TextInputSource *Source, UINT8 Free);
  EFI_STATUS(EFIAPI *GetNextInput)(TextInputSource *Source);
  EFI_STATUS(EFIAPI *ClearInput)(TextInputSource *Source);
};

struct TextInputSource {
  const InputSourceMethodTable *Methods;
  ActionRecord Record;
  UINT32 TickCount;  // raised by the timer's notify routine
  EFI_EVENT Timer;
};

extern const InputSourceMethodTable kTextInputSourceMethods;
inline constexpr UINT64 kInputTickUnits = 1000000;  // 100 ms

// Creates and destroys an input source (with its block).
EFI_STATUS CreateInputSource(TextInputSource **Source);
VOID DestroyInputSource(TextInputSource **Source);

// The engine's colour pair from the option bytes at 1-based positions First and First + 1.
VOID GetEngineColourPair(UINTN First, UINT8 *Foreground, UINT8 *Background);

}  // namespace vexo
