/*
 * Watches for either of two shell protocols being installed and clears the screen once when that
 * happens. Registration fills one event slot per protocol; the shared callback withdraws the boot
 * logo table, clears graphics and text, then closes both slots, so a further shell start goes
 * unnoticed until registration is called again.
 */
#include "boot/options/ShellStartEvents.h"

#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr UINTN kShellTextMode = 3;

struct ShellStartState {
  EFI_EVENT Events[2] = {nullptr, nullptr};
  VOID *Registrations[2] = {nullptr, nullptr};
};
ShellStartState gShellStart;

VOID EFIAPI OnShellStarted(EFI_EVENT, VOID *) {
  InvalidateBootLogoTable();
  ClearGraphicsScreen();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  if (out != nullptr) out->ClearScreen(out);
  CloseShellStartEvents();
  if (out != nullptr) {
    out->EnableCursor(out, TRUE);
    out->SetMode(out, kShellTextMode);
  }
}

}  // namespace

VOID RegisterShellStartEvents() {
  const EFI_GUID *guids[2] = {&kUefiShellProtocolGuid, &kShellInterfaceGuid};
  for (UINTN i = 0; i < 2; ++i) {
    // A slot still in use is skipped, so repeated calls do not register the same notification
    // twice.
    if (gShellStart.Events[i] != nullptr) continue;
    if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnShellStarted, nullptr, &gShellStart.Events[i]))) {
      continue;
    }
    if (EFI_ERROR(gBS->RegisterProtocolNotify(const_cast<EFI_GUID *>(guids[i]), gShellStart.Events[i],
                                              &gShellStart.Registrations[i]))) {
      // An event without a registration would never fire, so it is closed and its slot freed for a
      // later attempt.
      CloseEventAndClear(&gShellStart.Events[i]);
    }
  }
}

VOID ResetShellStartState() { gShellStart = {}; }

VOID CloseShellStartEvents() {
  for (UINTN i = 0; i < 2; ++i) {
    CloseEventAndClear(&gShellStart.Events[i]);
    gShellStart.Registrations[i] = nullptr;
  }
}

}  // namespace vexo
