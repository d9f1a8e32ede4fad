// The CSM policy bytes of "Setup" at setup entry: the user's choice, or under the automatic
// choice the state the Secure Boot setting asks for with the boot policies reset.
#include "boot/events/BootEventProtocols.h"
#include "boot/events/BootEventState.h"
#include "boot/events/SetupVariableAccess.h"
#include "engine/cache/DefaultStores.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr UINTN kCsmChoice = 425;
constexpr UINTN kPolicyFirst = 431;
constexpr UINT8 kAutomaticPolicies[] = {0, 5, 5, 2, 5};  // bytes 431-435

}  // namespace

VOID EFIAPI ApplyCsmPolicy(EFI_EVENT Event, VOID *) {
  // Closing the event makes this run once: later installations of the protocol no longer reach it,
  // and bytes changed in setup afterwards are left alone.
  gBS->CloseEvent(Event);
  UINT8 *setup = nullptr, *secureBoot = nullptr;
  // Both working copies are needed before a byte is changed, so a missing one leaves the policy
  // untouched.
  if (!FindWorkingCopy(u"Setup", SETUP_VARIABLE_GUID, kSetupVariableSize, &setup) ||
      !FindWorkingCopy(u"SecureBootSetup", MAIN_FORM_SET_GUID, 1, &secureBoot)) {
    return;
  }
  // An explicit choice is copied as it is, so choice 2 gives state 2, and bytes 431-435 keep the
  // user's values.
  if (setup[kCsmChoice] != 0) {
    setup[kCsmState] = setup[kCsmChoice];
  } else {
    setup[kCsmState] = secureBoot[0] == 1 ? kCsmDisabled : kCsmEnabled;
    for (UINTN i = 0; i < sizeof(kAutomaticPolicies); ++i) setup[kPolicyFirst + i] = kAutomaticPolicies[i];
    // The forced state comes last so that it wins over the Secure Boot result: with Secure Boot at
    // 1 the state goes to 2 and then back to 1. It has no effect on an explicit choice.
    if (gBootEvents.ForceCsmPresent) setup[kCsmState] = kCsmEnabled;
  }
  // Only the change from disabled to enabled drops the saved default orders; staying in either
  // state or going from 1 to 2 keeps them.
  if (gBootEvents.CsmStateAtSetupEntry == kCsmDisabled && setup[kCsmState] == kCsmEnabled) {
    DeleteVariable(u"DefaultBootOrder", kDefaultBootOrderGuid);
    DeleteVariable(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid);
  }
}

VOID PrepareCsmPolicy() {
  DeleteVariable(u"VgaNotFoundFlag", SETUP_VARIABLE_GUID);
  UINT8 setup[kSetupVariableSize] = {};
  // The state is taken from the stored variable before the working copy can change. An unreadable
  // "Setup" counts as enabled, which rules out the disabled-to-enabled case later.
  gBootEvents.CsmStateAtSetupEntry =
      ReadFixedVariable(u"Setup", SETUP_VARIABLE_GUID, setup, sizeof(setup)) ? setup[kCsmState] : kCsmEnabled;
  gBootEvents.ForceCsmPresent = VariableExists(u"ForceCsmEnable", SETUP_VARIABLE_GUID);
  EFI_EVENT event = nullptr;
  if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ApplyCsmPolicy, nullptr, &event))) return;
  if (EFI_ERROR(gBS->RegisterProtocolNotify(const_cast<EFI_GUID *>(&CSM_POLICY_READY_PROTOCOL_GUID), event,
                                            &gBootEvents.CsmPolicyRegistration))) {
    // Without a registration the handler would never run to close its own event, so it is closed
    // here.
    gBS->CloseEvent(event);
  }
}

}  // namespace vexo
