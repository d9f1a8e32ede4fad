/*
 * Watches for console protocols as drivers install them and starts the boot screen once enough of
 * them are there. RegisterConsoleNotifications ties one event to each record in gPostConsole. Each
 * event leads to OnConsoleProtocolInstalled, which stores the interface, adds the record's bit to
 * the shared mask and then tests whether the screen can start. A separate event keeps
 * gTextScreen.GraphicsOutput current through LocateGop.
 */
#include "boot/flow/ConsoleNotifications.h"

#include <uefi/BoardPointer.h>
#include <uefi/DevicePath.h>
#include <uefi/GraphicsOutput.h>
#include <uefi/SimpleText.h>

#include "boot/flow/PostConsole.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// New handles looked at per notification: the registration hands them out one at a time.
constexpr UINTN kMaxHandlesPerNotify = 64;

struct ConsoleWatch {
  UINT32 Bit;
  const EFI_GUID *Guid;
  BOOLEAN NeedsDevicePath;
  VOID **Global;
};

const ConsoleWatch kConsoleWatches[kConsoleRecordCount] = {
    {ConsoleBit::GraphicsOutput, &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, TRUE,
     reinterpret_cast<VOID **>(&gTextScreen.GraphicsOutput)},
    {ConsoleBit::ConsoleControl, &EFI_CONSOLE_CONTROL_PROTOCOL_GUID, FALSE, nullptr},
    {ConsoleBit::TextInput, &EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID, FALSE, nullptr},
    {ConsoleBit::TextOutput, &EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL_GUID, FALSE, nullptr},
    {ConsoleBit::Pointer, &BOARD_POINTER_PROTOCOL_GUID, FALSE, nullptr},
};

bool HasDevicePath(EFI_HANDLE handle) {
  VOID *path = nullptr;
  return !EFI_ERROR(gBS->HandleProtocol(handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &path)) &&
         path != nullptr;
}

// The next newly installed handle of the record's protocol that qualifies, or nullptr.
EFI_HANDLE NextNewHandle(const ConsoleNotifyRecord &record) {
  // Each lookup by registration moves on to the next new handle, so one passed over for lack of a
  // device path is not offered again. The loop ends when no new handle is left or after 64 tries.
  for (UINTN tries = 0; tries < kMaxHandlesPerNotify; ++tries) {
    UINTN count = 0;
    EFI_HANDLE *handles = nullptr;
    EFI_STATUS status = gBS->LocateHandleBuffer(ByRegisterNotify, const_cast<EFI_GUID *>(record.Guid),
                                                record.Registration, &count, &handles);
    if (EFI_ERROR(status) || count == 0 || handles == nullptr) {
      FreeAndClear(&handles);
      return nullptr;
    }
    EFI_HANDLE first = handles[0];
    FreeAndClear(&handles);
    if (!record.NeedsDevicePath || HasDevicePath(first)) return first;
  }
  return nullptr;
}

VOID AddToMask(const ConsoleNotifyRecord &record) {
  PostConsoleState &console = gPostConsole;
  if (console.Mask & record.Bit) return;
  if (record.Bit == ConsoleBit::TextInput) {
    // While ConIn is missing the bit stays clear, so a later text input handle can still set it.
    if (gST->ConIn == nullptr) return;
    console.Mask |= record.Bit;
    gST->ConsoleInHandle = gST->ConsoleOutHandle;
    return;
  }
  console.Mask |= record.Bit;
}

// True only when all the bits are present: the boot screen needs 0x01 | 0x02 | 0x08 = 0x0B, so a
// mask of 0x09 fails for want of console control.
bool MaskHolds(UINT32 bits) { return (gPostConsole.Mask & bits) == bits; }

}  // namespace

VOID EFIAPI OnConsoleProtocolInstalled(EFI_EVENT, VOID *Context) {
  auto *record = static_cast<ConsoleNotifyRecord *>(Context);
  // From the Setup state on, new consoles are ignored, so the boot screen cannot start over a
  // setup session or a running boot.
  if (record == nullptr || gBS == nullptr || gPostState >= static_cast<UINT64>(PostState::Setup)) return;
  EFI_HANDLE handle = NextNewHandle(*record);
  if (handle == nullptr) return;
  record->Handle = handle;
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(handle, const_cast<EFI_GUID *>(record->Guid), &interface))) return;
  record->Interface = interface;
  if (record->Global != nullptr) *record->Global = interface;
  AddToMask(*record);

  if (!MaskHolds(ConsoleBit::BootScreenNeeds)) return;
  if (gPostConsole.ConsoleControl == nullptr) InitPostConsole();
  // Text input is not among the needed bits, but ConIn must exist. If it does not, the start is
  // left to a later notification that brings a new handle.
  if (MaskHolds(ConsoleBit::BootScreenNeeds) && gST->ConIn != nullptr && !gPostConsole.PostScreenStarted) {
    // Set before the call, so that a notification handled while StartPostScreen is running does
    // not start the screen again.
    gPostConsole.PostScreenStarted = TRUE;
    StartPostScreen();
  }
}

// Clears the pointer first, so it stays NULL when no graphics handle has a device path. Code using
// gTextScreen.GraphicsOutput has to allow for that.
VOID LocateGop() {
  gTextScreen.GraphicsOutput = nullptr;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  auto *guid = const_cast<EFI_GUID *>(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID);
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, guid, nullptr, &count, &handles))) return;
  for (UINTN i = 0; i < count; ++i) {
    if (!HasDevicePath(handles[i])) continue;
    VOID *interface = nullptr;
    if (!EFI_ERROR(gBS->LocateProtocol(guid, nullptr, &interface))) {
      gTextScreen.GraphicsOutput = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL *>(interface);
    }
    break;
  }
  FreeAndClear(&handles);
}

// Has no post state test, unlike the handler above, so the pointer is still refreshed during setup
// and boot.
VOID EFIAPI OnGopReinstalled(EFI_EVENT, VOID *) { LocateGop(); }

EFI_STATUS RegisterConsoleNotifications() {
  if (gBS == nullptr) return EFI_NOT_READY;
  PostConsoleState &console = gPostConsole;
  for (UINTN i = 0; i < kConsoleRecordCount; ++i) {
    ConsoleNotifyRecord &record = console.Records[i];
    const ConsoleWatch &watch = kConsoleWatches[i];
    // The event gets the address of this record as its context, so the record must stay in place
    // in gPostConsole while the event exists.
    record = {nullptr, nullptr, watch.Bit, watch.Guid, watch.NeedsDevicePath, nullptr, nullptr, watch.Global};
    // A record that cannot be watched only leaves its console unseen.
    if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnConsoleProtocolInstalled, &record,
                                   &record.Event))) {
      continue;
    }
    gBS->RegisterProtocolNotify(const_cast<EFI_GUID *>(watch.Guid), record.Event, &record.Registration);
    // Signalled by hand so that protocols installed before the registration are picked up too.
    // This has to follow RegisterProtocolNotify, because the handler searches with
    // record.Registration.
    gBS->SignalEvent(record.Event);
  }
  EFI_STATUS status =
      gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnGopReinstalled, nullptr, &console.GopReinstallEvent);
  if (EFI_ERROR(status)) return status;
  status = gBS->RegisterProtocolNotify(const_cast<EFI_GUID *>(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID),
                                       console.GopReinstallEvent, &console.GopReinstallRegistration);
  if (EFI_ERROR(status)) return status;
  gBS->SignalEvent(console.GopReinstallEvent);
  return EFI_SUCCESS;
}

}  // namespace vexo
