// The handshake up to the main loop: boot screen, timeout, stored condition, board request,
// the boot-flow table and the hot-key wait.
#include "boot/flow/BootFlow.h"
#include "engine/core/UpdateRequestVariable.h"

#include "boot/flow/BootFlowMainLoop.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/BootFlowTable.h"
#include "boot/flow/PostConsole.h"
#include "boot/security/SetupPasswords.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/SystemServices.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/MainFormSet.h"
#include "engine/forms/SetupDataLoader.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr EFI_GUID kBoardBranchGroup = {0xfef8e123, 0x4a35, 0x404c, {0x94, 0x95, 0xdc, 0xce, 0x76, 0x37, 0x11, 0xef}};
constexpr EFI_GUID kBeforeHotKeyWaitGroup = {
    0x1cbfc9b6, 0x7f1e, 0x4e9e, {0x80, 0x1f, 0xfb, 0xce, 0x4d, 0x92, 0xa7, 0x6d}};
constexpr EFI_GUID kAfterHotKeyWaitGroup = {
    0xcad40d6e, 0xc871, 0x4398, {0x91, 0x0d, 0x2d, 0x74, 0xee, 0x94, 0x71, 0x1a}};
constexpr EFI_GUID kBoardSetupRequestGuid = {
    0x3ebbf3e6, 0x455b, 0x4526, {0x86, 0x45, 0xae, 0x5d, 0xf3, 0x27, 0xfb, 0xcd}};
constexpr EFI_GUID kBoardSetupGateGuid = {
    0xe9b69347, 0x0a01, 0x43be, {0x99, 0xc1, 0x85, 0xc0, 0xe1, 0x46, 0xd4, 0xe0}};
constexpr EFI_GUID kCmosFailFlagGuid = {
    0xc89dc9c7, 0x5105, 0x472c, {0xa7, 0x43, 0xb1, 0x62, 0x1e, 0x14, 0x2b, 0x41}};

constexpr UINT32 kTimeoutIndex = 2;
constexpr UINT16 kLongestTimeout = 0xFFFE;
constexpr UINT16 kTimeoutCap = 6553;           // seconds that still fit in tenths
constexpr UINT64 kFastBootWindowMicros = 1'000'000;
constexpr UINT64 kWaitPassUnits = 100'000;     // 10 ms between key polls
constexpr UINT16 kKeyboardStatusPort = 0x64;
constexpr UINT16 kPostCodePort = 0x80;
constexpr EFI_STATUS kBoardAsksForSetup = 0x88000001;

// The board's setup-request protocol: flags at bytes 1 and 2, a question and a notice.
struct BoardSetupRequest {
  UINT8 Reserved;
  UINT8 Flag1;
  UINT8 Flag2;
  UINT8 Pad[5];
  EFI_STATUS(EFIAPI *Ask)(UINT8 *Result);
  EFI_STATUS(EFIAPI *Notify)();
};
// RunBoardBranch goes on only when Allows returns no error; a missing gate counts as a refusal.
struct BoardSetupGate {
  EFI_STATUS(EFIAPI *Allows)(VOID *RequestInterface);
};

template <class T>
T *LocateOptional(const EFI_GUID &guid) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&guid), nullptr, &interface))) return nullptr;
  return static_cast<T *>(interface);
}

// Returns 0 when the variable is missing, when it is longer than one byte (the read then fails)
// and when 0 is stored; callers cannot tell these apart.
UINT8 ReadByteVariable(const CHAR16 *name, const EFI_GUID &guid) {
  UINT8 value = 0;
  UINTN size = sizeof(value);
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), nullptr, &size, &value))) {
    return 0;
  }
  return value;
}

// Serves both as a timer notification and as a plain call with null arguments, since it uses
// neither parameter.
VOID EFIAPI RaiseCheckPostKeys(EFI_EVENT, VOID *) { RunHook2(HookId::HOOK_CHECK_POST_KEYS, CheckPostHotKeys, nullptr, nullptr); }

// Only raises the flag; WaitForHotKeys sees it at its next loop test, after the current pass has
// ended.
VOID EFIAPI BootFlowTimeoutNotify(EFI_EVENT, VOID *) { gBootFlow.StopWait = TRUE; }

// A key byte waiting in the keyboard controller on the fast path gets one second to count.
VOID FastBootKeyWindow() {
  // Bit 0 of the keyboard controller's status port says that a byte is waiting. Without one this
  // path costs no delay at all.
  if (gBootFlow.SetupRequest || ReadBootFlowVariable() != Condition::FastBoot) return;
  const UINT8 status = IoRead8(kKeyboardStatusPort);
  if ((status & 0x01) == 0) return;
  EFI_EVENT timer = nullptr;
  // The timer period is 100 ms, so about ten key checks fit into the one-second stall. The direct
  // call after the stall adds a last check before the timer is closed.
  CreateTimerEvent(&timer, RaiseCheckPostKeys, nullptr, TimerPeriodic, kBootFlowTickUnits, TPL_CALLBACK);
  IoWrite8(kPostCodePort, status);
  gBS->Stall(kFastBootWindowMicros);
  RaiseCheckPostKeys(nullptr, nullptr);
  CloseEventAndClear(&timer);
}

// Brings the task priority down to TPL_APPLICATION whatever level the caller had. Raising to the
// highest level first is legal from every level, and the old level is dropped on purpose of the
// restore. WaitForEvent works only at TPL_APPLICATION, so WaitOnePass depends on this step.
VOID ForceApplicationTpl() {
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
}

// Tenths of a second; 0xFFFF waits without limit.
UINT16 ReadBootTimeout() {
  // The cached value is seconds in little-endian order. When it is missing or shorter than two
  // bytes, the default of 10 seconds is written back to the cache and used, which gives 100
  // tenths.
  UINT64 size = 0;
  UINT8 *bytes = static_cast<UINT8 *>(ReadVariableByIndex(kTimeoutIndex, &size));
  UINT16 seconds = kDefaultBootTimeout;
  if (bytes != nullptr && size >= sizeof(UINT16)) {
    seconds = (UINT16)(bytes[0] | (bytes[1] << 8));
  } else {
    WriteVariableByIndex(kTimeoutIndex, &seconds, sizeof(seconds));
  }
  FreeAndClear(&bytes);
  // The no-limit value is passed through before any scaling. From 6553 seconds up the result is
  // pinned to 0xFFFE, so a long but finite timeout never turns into the endless one; 6552 seconds
  // still gives 65520 tenths.
  if (seconds == kNoTimeout) return kNoTimeout;
  if (seconds >= kTimeoutCap) return kLongestTimeout;
  return (UINT16)(seconds * 10);
}

// Step 9: a stored fast-boot condition hands the boot back; otherwise the condition is kept.
bool SettleStoredCondition() {
  BootFlowState &flow = gBootFlow;
  if (flow.Condition == Condition::Normal && !flow.SetupRequest) return true;
  const UINT32 stored = ReadBootFlowVariable();
  if (stored == Condition::FastBoot) {
    // A stored fast boot is accepted only if memory agrees and nobody asked for setup; the
    // condition in memory then becomes Normal, so the hot-key wait is not cut short by it.
    if (flow.Condition != Condition::FastBoot || flow.SetupRequest) return false;
    flow.Condition = Condition::Normal;
  } else if (stored == Condition::Normal) {
    // Nothing special is stored, so the condition in memory is saved. For any other stored value
    // the branch below drops the condition in memory and leaves the variable as it is.
    WriteBootFlowVariable(flow.Condition);
  } else {
    flow.Condition = Condition::Normal;
  }
  return true;
}

// Acts only on a variable of exactly two bytes whose second byte is 1. The first byte is written
// back as it was read.
VOID ClearCmosFailFlag() {
  UINT8 flag[2] = {};
  UINTN size = sizeof(flag);
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"CMOSfailflag"), const_cast<EFI_GUID *>(&kCmosFailFlagGuid),
                                 nullptr, &size, flag)) ||
      size != sizeof(flag) || flag[1] != 1) {
    return;
  }
  flag[1] = 0;
  gRT->SetVariable(const_cast<CHAR16 *>(u"CMOSfailflag"), const_cast<EFI_GUID *>(&kCmosFailFlagGuid),
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                   sizeof(flag), flag);
}

// Step 10: board drivers may ask for setup before the hot-key wait.
VOID RunBoardBranch() {
  // The group is signalled before the lookups, so an interface that a listener installs in
  // response can still be found.
  SignalProtocolNotify(&kBoardBranchGroup);
  auto *request = LocateOptional<BoardSetupRequest>(kBoardSetupRequestGuid);
  if (request == nullptr) return;
  const bool fastBoot = ReadBootFlowVariable() == Condition::FastBoot;
  UINT8 setup[kSetupVariableSize] = {};
  bool setupRead = false;
  if (fastBoot) {
    UINTN size = sizeof(setup);
    setupRead = !EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"Setup"),
                                            const_cast<EFI_GUID *>(&SETUP_VARIABLE_GUID), nullptr, &size, setup)) &&
                size == sizeof(setup);
    // On a fast boot the notice depends on two "Setup" bytes, and a variable of another size
    // counts as unread. Flag1 is cleared here, so it can ask for setup later only if it is set
    // again before the test below.
    if (setupRead && setup[4] != 0 && setup[5] != 2 && request->Notify) request->Notify();
    request->Flag1 = 0;
  } else if (request->Notify) {
    request->Notify();
  }
  auto *gate = LocateOptional<BoardSetupGate>(kBoardSetupGateGuid);
  if (gate == nullptr || gate->Allows == nullptr || EFI_ERROR(gate->Allows(request))) return;
  // The flags are read after Allows has run, so changes it makes to them count. The two "Setup"
  // bytes can ask only on a fast boot with a complete read.
  const bool asked = request->Flag1 == 1 || request->Flag2 == 1 ||
                     (fastBoot && setupRead && setup[354] == 1 && setup[353] == 11);
  if (!asked) return;
  // The question takes over the screen, so the graphics are cleared and the boot logo table is
  // invalidated before Ask runs.
  ClearGraphicsScreen();
  InvalidateBootLogoTable();
  UINT8 result = 0;
  const EFI_STATUS status = request->Ask ? request->Ask(&result) : EFI_UNSUPPORTED;
  // Either the special status or a result of 1 requests setup. The condition goes back to Normal
  // in memory and in the variable, so a stored fast boot cannot make the flow skip setup.
  if (status == kBoardAsksForSetup || result == 1) {
    gBootFlow.SetupRequest = 1;
    gBootFlow.Condition = Condition::Normal;
    WriteBootFlowVariable(gBootFlow.Condition);
  }
  ClearCmosFailFlag();
}

// Waits up to one pass for a key, so time runs on between polls.
VOID WaitOnePass(EFI_EVENT tick) {
  // Without a key event or a tick there is nothing to wait on, and a failed wait returns at once.
  // Both cases stall for the same 10 ms (100,000 units of 100 ns are 10,000 microseconds), so the
  // caller's loop does not spin.
  EFI_EVENT keyEvent = gST->ConIn ? gST->ConIn->WaitForKey : nullptr;
  if (tick == nullptr || keyEvent == nullptr) {
    gBS->Stall(kWaitPassUnits / 10);
    return;
  }
  EFI_EVENT events[2] = {keyEvent, tick};
  UINTN index = 0;
  if (EFI_ERROR(gBS->WaitForEvent(2, events, &index))) gBS->Stall(kWaitPassUnits / 10);
}

// Step 13: the user's time to press a hot key.
VOID WaitForHotKeys() {
  BootFlowState &flow = gBootFlow;
  DebugPrint(kDebugInfo, u"Hot-key wait: %d tenths of a second (condition %d, setup request %d)",
             (UINT64)flow.TimeoutTenths, (UINT64)flow.Condition, (UINT64)flow.SetupRequest);
  // StopWait must get its start value before the timer is armed; set afterwards, it could wipe out
  // an expiry that had already been signalled. Ten seconds are 100 tenths, or 100 x 1,000,000
  // units of 100 ns. With kNoTimeout no timer is made, and only a key, a hook or a condition ends
  // the wait.
  flow.StopWait = flow.TimeoutTenths == 0;
  EFI_EVENT timeout = nullptr;
  if (!flow.StopWait && flow.TimeoutTenths != kNoTimeout &&
      EFI_ERROR(CreateTimerEvent(&timeout, BootFlowTimeoutNotify, nullptr, TimerRelative,
                                 flow.TimeoutTenths * kBootFlowTickUnits, TPL_CALLBACK))) {
    flow.StopWait = TRUE;  // without its timer the wait would have no end
  }
  EFI_EVENT tick = nullptr;
  CreateTimerEvent(&tick, nullptr, nullptr, TimerPeriodic, kWaitPassUnits, TPL_CALLBACK);
  SignalProtocolNotify(&kBeforeHotKeyWaitGroup);
  while (!flow.StopWait) {
    // A setup request or a condition chosen before the loop or during a pass ends the wait at
    // once, whatever time is left.
    if (flow.SetupRequest || flow.Condition != Condition::Normal) {
      flow.StopWait = TRUE;
      break;
    }
    RunHook2(HookId::HOOK_CHECK_POST_KEYS, CheckPostHotKeys, nullptr, nullptr);
    RunHook(HookId::HOOK_TIMEOUT_TICK, EmptyMethod);
    // The hooks may just have made a choice; testing again here avoids one more wait before the
    // loop ends.
    if (!flow.SetupRequest && flow.Condition == Condition::Normal) WaitOnePass(tick);
  }
  SignalProtocolNotify(&kAfterHotKeyWaitGroup);
  CloseEventAndClear(&tick);
  CloseEventAndClear(&timeout);
}

}  // namespace

// The order must follow the fields of BootFlowRoutines: enter setup, prepare the engine, find an
// option, launch an option.
const BootFlowRoutines kBootFlowRoutines = {EnterSetupOrTextFallback, StartSetupEngine, FindBootOption,
                                            LaunchBootOption};

const BootFlowRoutines &ActiveBootFlowRoutines() {
  return gBootFlow.Routines ? *gBootFlow.Routines : kBootFlowRoutines;
}

// The level is lowered here, so a caller must return straight afterwards and not lower it again.
// The test keeps the counter from going below zero when no handshake is running.
EFI_STATUS ResetBootFlow() {
  gBootFlow.Condition = Condition::Normal;
  if (gBootFlow.Nesting > 0) --gBootFlow.Nesting;
  return WriteBootFlowVariable(Condition::Normal);
}

EFI_STATUS EFIAPI RunBootFlow() { return RunBootFlowWith(kBootFlowRoutines); }

EFI_STATUS RunBootFlowWith(const BootFlowRoutines &Routines) {
  BootFlowState &flow = gBootFlow;
  // Only the address is kept, and it stays set after the return, so the table must outlive later
  // calls to ActiveBootFlowRoutines.
  flow.Routines = &Routines;
  // A call from inside a running handshake finds the level above 0. It skips the whole start-up
  // and asks the main loop for setup; that loop shows setup once, unless access is limited, then
  // lowers the level and returns instead of booting.
  if (flow.Nesting++ > 0) {
    flow.SetupRequest = 1;
    return RunBootFlowMainLoop(EFI_UNSUPPORTED);
  }
  if (ReadByteVariable(u"EnterGlimUpdate", kEnterGlimUpdateGuid) == 1) flow.Condition = Condition::UpdateRequested;
  RunHook(HookId::HOOK_HANDSHAKE_START, EmptyMethod);
  if (gPostConsole.ConsoleControl == nullptr) {
    InitPostConsole();
    StartPostScreen();
  }
  // Start-up loaded the cache; a failed reload leaves the cached reads to their fall-backs.
  if (gVariableCache.Working == nullptr) LoadVariableCache(nullptr);
  // The earlier key timer is closed before FastBootKeyWindow may start one of its own.
  CloseEventAndClear(&flow.PostKeyTimer);
  FastBootKeyWindow();

  ForceApplicationTpl();
  EnumerateLoadOptions();
  InitPlatformLanguages();
  FillBuildYear();
  SetPostState(PostState::HotKeyWait);
  flow.TimeoutTenths = ReadBootTimeout();
  // Keys pressed so far are checked before the stored condition is settled, so a setup request
  // made here can still turn down a fast boot.
  RunHook2(HookId::HOOK_CHECK_POST_KEYS, CheckPostHotKeys, nullptr, nullptr);

  if (!SettleStoredCondition()) {
    ResetBootFlow();
    return EFI_UNSUPPORTED;
  }
  RunBoardBranch();

  const EFI_STATUS dispatched = DispatchBootFlowTable();
  // EFI_UNSUPPORTED from the table means setup only: the wait has no time limit, and the main loop
  // does not go on to boot options. EFI_NOT_STARTED drops the wait altogether.
  if (dispatched == EFI_UNSUPPORTED) {
    flow.TimeoutTenths = kNoTimeout;
    flow.SetupOnly = 1;
  } else if (dispatched == EFI_NOT_STARTED) {
    flow.TimeoutTenths = 0;
  }
  if (flow.Condition == Condition::FastBoot) {
    // A fast boot would pass by the user password, so with one installed and access still
    // undecided the boot is handed back.
    if (gForms.Access == AccessLevel::Undecided && (PasswordsInstalled() & kUserPasswordSet) != 0) {
      ResetBootFlow();
      return EFI_UNSUPPORTED;
    }
  } else {
    // Conditions other than fast boot have been handled by the table run above. Left in place,
    // they would end the hot-key wait on its first pass.
    flow.Condition = Condition::Normal;
  }

  WaitForHotKeys();
  // A condition chosen during the wait, or a fast boot that was kept, is stored before the table
  // runs a second time. A setup-only flow skips this and goes straight to the main loop.
  if (!flow.SetupOnly && flow.Condition != Condition::Normal) {
    WriteBootFlowVariable(flow.Condition);
    DispatchBootFlowTable();
  }
  return RunBootFlowMainLoop(EFI_SUCCESS);
}

}  // namespace vexo
