// The console-input-ready event group: signalled once console input exists, watched for
// until then.
#include <uefi/SimpleText.h>

#include "boot/events/BootEventProtocols.h"
#include "boot/events/BootEventState.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

// The event created below exists only to signal its group, but an EVT_NOTIFY_SIGNAL event must
// have a notification function, so this one does nothing.
VOID EFIAPI NoNotify(EFI_EVENT, VOID *) {}

VOID EFIAPI WatchConsoleInput(EFI_EVENT, VOID *) {
  BootEventState &state = gBootEvents;
  // This flag ends the watch path for good. Direct calls to SignalConsoleInputReady() with console
  // input present do not look at it and signal every time.
  if (state.ConsoleInputSignalled) return;
  if (gST->ConIn != nullptr) {
    state.ConsoleInputSignalled = TRUE;
    if (state.ConsoleInputWatch != nullptr) {
      gBS->CloseEvent(state.ConsoleInputWatch);
      state.ConsoleInputWatch = nullptr;
    }
    // ConIn is known to be set here, so this call goes straight to signalling and does not come
    // back into the watch.
    SignalConsoleInputReady();
    return;
  }
  // One watch at a time: the notification comes back here.
  if (state.ConsoleInputWatch != nullptr) return;
  if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, WatchConsoleInput, nullptr,
                                 &state.ConsoleInputWatch))) {
    return;
  }
  // An installed text input protocol does not mean ConIn is set yet. If it is still null at the
  // notification, the watch stays registered and waits for the next installation.
  if (EFI_ERROR(gBS->RegisterProtocolNotify(const_cast<EFI_GUID *>(&EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID),
                                            state.ConsoleInputWatch, &state.ConsoleInputRegistration))) {
    gBS->CloseEvent(state.ConsoleInputWatch);
    // Clearing the handle lets a later call set up the watch again.
    state.ConsoleInputWatch = nullptr;
  }
}

}  // namespace

VOID SignalConsoleInputReady() {
  if (gST->ConIn == nullptr) {
    WatchConsoleInput(nullptr, nullptr);
    return;
  }
  EFI_EVENT event = nullptr;
  // Signalling one member of an event group signals the whole group, so a short-lived event is
  // enough to reach the other members.
  if (EFI_ERROR(gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NoNotify, nullptr,
                                   &CONSOLE_INPUT_READY_GROUP_GUID, &event))) {
    return;
  }
  gBS->SignalEvent(event);
  gBS->CloseEvent(event);
}

}  // namespace vexo
