#include "boot/flow/BootFlowMainLoop.h"

#include <uefi/GlobalVariable.h>
#include <uefi/LegacyBios.h>
#include <uefi/StatusCode.h>

#include <vector>

#include "boot/flow/BootFlow.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/BootFlowTable.h"
#include "boot/options/BootOptionLists.h"
#include "boot/security/SetupPasswords.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/FormsState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr EFI_GUID kAfterSetupGroup = {0x03ccb061, 0xcda8, 0x4c45, {0x96, 0x09, 0xec, 0xdb, 0xcf, 0xd9, 0xe2, 0x39}};
constexpr EFI_GUID kAfterFirstLaunchGroup = {
    0xc48d651c, 0x9d0e, 0x4ce7, {0xad, 0x39, 0xed, 0xd1, 0xab, 0x83, 0x6b, 0x30}};
constexpr EFI_STRING_ID kNoOptionToBootId = 18;
constexpr UINT32 kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
// Retry passes over the whole order before the flow falls back to setup.
constexpr UINTN kMaxRetryPasses = 8;

// Return: the handshake ends; its nesting level was already given up.
enum class Next { Setup, Boot, Return };

Next GiveUp(EFI_STATUS *status, EFI_STATUS why) {
  *status = why;
  if (gBootFlow.Nesting > 0) --gBootFlow.Nesting;
  return Next::Return;
}

bool IsActive(const BootOptionRecord *option) { return option != nullptr && option->IsActive(); }

bool StartsWithBbsNode(const BootOptionRecord &option) {
  const auto *path = option.Path();
  return path != nullptr && (path->Type & 0x7F) == BBS_DEVICE_PATH && path->SubType == BBS_BBS_DP;
}

// A legacy option whose "LegacyDevOrder" group is empty, lies past the variable's end or has
// its first device disabled is skipped.
bool LegacyGroupUsable(const BootOptionRecord &option) {
  UINT64 size = 0;
  UINT8 *order = static_cast<UINT8 *>(ReadVariableByIndex(kLegacyDevOrderIndex, &size));
  const UINT64 at = option.LegacyGroupOffset;
  bool usable = false;
  if (order != nullptr && at + 8 <= size) {
    const UINT16 length = (UINT16)(order[at + 4] | (order[at + 5] << 8));
    const UINT16 first = (UINT16)(order[at + 6] | (order[at + 7] << 8));
    usable = length != 0 && at + 4 + length <= size && (first & 0xFF00) == 0;
  }
  FreeAndClear(&order);
  return usable;
}

UINT64 EngineSetupSize() {
  UINT64 size = 0;
  VOID *bytes = ReadVariableByIndex(kEngineSetupIndex, &size);
  FreeAndClear(&bytes);
  return size;
}

// Step a: setup, with the boot messages off while it runs.
EFI_STATUS RunSetup(const BootFlowRoutines &routines) {
  gPostManager.BootMessages = FALSE;
  if (CurrentPostState() != PostState::BootMenu) SetPostState(PostState::Setup);
  if (gST->ConIn != nullptr) gST->ConIn->Reset(gST->ConIn, FALSE);
  const EFI_STATUS status = routines.EnterSetup();
  SignalProtocolNotify(&kAfterSetupGroup);
  gPostManager.BootMessages = TRUE;
  return status;
}

// Step f: BootNext once, deleted before it is tried.
Next BootNextOption(const BootFlowRoutines &routines, EFI_STATUS *status) {
  UINTN size = 0;
  UINT8 *bytes = static_cast<UINT8 *>(ReadVariableAlloc(u"BootNext", &EFI_GLOBAL_VARIABLE, nullptr, &size));
  if (bytes == nullptr) return Next::Boot;
  const bool usable = size == sizeof(UINT16);
  const UINT16 option = usable ? (UINT16)(bytes[0] | (bytes[1] << 8)) : 0;
  FreeAndClear(&bytes);
  if (!usable) return Next::Boot;
  auto *guid = const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE);
  const EFI_STATUS deleted = gRT->SetVariable(const_cast<CHAR16 *>(u"BootNext"), guid, kOrderAttributes, 0, nullptr);
  if (gBootFlow.Condition == Condition::FastBoot) {
    ResetBootFlow();
    return Next::Return;
  }
  // A BootNext that stays would boot again on every pass and every reset: BootOrder instead.
  if (EFI_ERROR(deleted)) {
    DebugPrint(DEBUG_ERROR, u"BootNext %04x not deleted (%r): not booted\n", option, deleted);
    return Next::Boot;
  }
  *status = routines.LaunchBootOption(option, nullptr, 0);
  return Next::Boot;
}

VOID TryLegacyBoot() {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_LEGACY_BIOS_PROTOCOL_GUID), nullptr, &interface)) ||
      interface == nullptr) {
    return;
  }
  auto *legacy = static_cast<EFI_LEGACY_BIOS_PROTOCOL *>(interface);
  if (legacy->LegacyBoot) legacy->LegacyBoot(legacy, nullptr, 0, nullptr);
}

// Shows "No option to boot to." and waits for a key; FALSE when no key can ever come.
bool ShowNoOptionAndWait() {
  CHAR16 *text = GetHiiString(kOwnPackageList, kNoOptionToBootId, nullptr);
  if (gST->ConOut != nullptr && text != nullptr) gST->ConOut->OutputString(gST->ConOut, text);
  FreeAndClear(&text);
  if (gST->ConIn == nullptr) return false;
  UINTN index = 0;
  EFI_EVENT wait = gST->ConIn->WaitForKey;
  if (EFI_ERROR(gBS->WaitForEvent(1, &wait, &index))) return false;
  RunHook2(HookId::HOOK_CHECK_POST_KEYS, CheckPostHotKeys, nullptr, nullptr);
  return true;
}

// Steps g and h: one or more passes over the active head of "BootOrder".
Next BootOrderOptions(const BootFlowRoutines &routines, EFI_STATUS *status) {
  BootFlowState &flow = gBootFlow;
  const std::vector<UINT16> order = ReadStoredOrder(u"BootOrder");
  UINTN counted = 0;
  while (counted < order.size() && IsActive(routines.FindBootOption(order[counted]))) ++counted;

  if (counted == 0) {
    // Step i: nothing bootable at the head of the order.
    while (RetryBootFlowTable() == EFI_NOT_STARTED) {
      if (!ShowNoOptionAndWait()) return GiveUp(status, EFI_NOT_FOUND);
      if (flow.SetupRequest) return Next::Setup;
      flow.Condition = Condition::Normal;
    }
  }

  if (!flow.SetupRequest) CancelLogoTimer();
  for (UINTN pass = 0; pass < kMaxRetryPasses; ++pass) {
    bool launched = false;
    for (UINTN i = 0; i < counted; ++i) {
      const BootOptionRecord *option = routines.FindBootOption(order[i]);
      if (!IsActive(option)) continue;
      if (StartsWithBbsNode(*option) && !LegacyGroupUsable(*option)) continue;
      *status = routines.LaunchBootOption(order[i], &order[i], order.size() - i);
      if (!launched) {
        launched = true;
        SignalProtocolNotify(&kAfterFirstLaunchGroup);
        if (flow.Condition == Condition::FastBoot) {
          ResetBootFlow();
          return Next::Return;
        }
      }
    }
    if (RetryBootFlowTable() != EFI_NOT_STARTED) break;
    RunHook2(HookId::HOOK_CHECK_POST_KEYS, CheckPostHotKeys, nullptr, nullptr);
    if (flow.SetupRequest) return Next::Setup;
  }

  if (gForms.Access == AccessLevel::Limited) {
    // Setup is out of reach at this level: a legacy boot, then the message until a key.
    TryLegacyBoot();
    if (!ShowNoOptionAndWait()) return GiveUp(status, EFI_NOT_FOUND);
    return Next::Setup;
  }
  flow.SetupRequest = 1;
  return Next::Setup;
}

}  // namespace

EFI_STATUS RunBootFlowMainLoop(EFI_STATUS Status) {
  BootFlowState &flow = gBootFlow;
  const BootFlowRoutines &routines = ActiveBootFlowRoutines();
  for (;;) {
    if (gForms.Access == AccessLevel::Limited) flow.SetupRequest = 0;
    bool setupFailed = false;
    if (flow.SetupRequest) {
      Status = RunSetup(routines);
      setupFailed = EFI_ERROR(Status);
    }
    if (flow.Nesting != 1) {
      if (flow.Nesting > 0) --flow.Nesting;
      return Status;
    }
    if (flow.SetupOnly) {
      // Booting is not allowed: setup again, unless setup itself cannot be shown.
      if (setupFailed) {
        GiveUp(&Status, Status);
        return Status;
      }
      flow.SetupRequest = 1;
      continue;
    }
    if (EngineSetupSize() < sizeof(EngineSetupRecord)) ShutdownSetupEngine(routines.PrepareSetupEngine());

    SetPostState(PostState::Booting);
    RunHook(HookId::HOOK_BEFORE_BOOT, EmptyMethod);
    if (BootNextOption(routines, &Status) == Next::Return) return Status;
    if (BootOrderOptions(routines, &Status) == Next::Return) return Status;
    if (setupFailed && flow.SetupRequest) {
      // Every option failed and setup cannot be shown: the boot manager gets the boot back.
      GiveUp(&Status, Status);
      return Status;
    }
  }
}

}  // namespace vexo
