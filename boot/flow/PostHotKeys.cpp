/*
 * Polls the console for POST keys and turns a key into a request in gBootFlow. ReadPostHotKeys
 * takes one key, drops the type-ahead behind it and passes the key to HandleKey, which may set
 * SetupRequest or Condition. Once either is set, later polls leave the queue unread.
 */
#include "boot/flow/PostHotKeys.h"

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/PostManagerProtocol.h"
#include "boot/options/KeyOptions.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/KeyInput.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr EFI_STRING_ID kEnteringBootMenuId = 23;
constexpr UINT32 kNoModifier = 0;
// Keys read in one poll: the firmware's queue is finite, but a device that never empties it
// must not hold the boot flow here.
constexpr UINTN kMaxKeysPerPoll = 64;

// The board's checkers; this board has none.
constexpr HotKeyChecker kHotKeyCheckers[] = {nullptr};

bool RequestsSetup(const KeyRecord &key) {
  if (!MatchKeyShiftState(key.KeyShiftState, kNoModifier)) return false;
  // A printable key comes with scan code 0, so '.' counts only with that code.
  return key.ScanCode == SCAN_DELETE || key.ScanCode == SCAN_F2 || (key.ScanCode == 0 && key.UnicodeChar == u'.');
}

VOID AnnounceBootMenu() {
  if (gBootFlow.BootMenuMessageShown) return;
  // Set before the string is fetched, so a missing text is not looked up again at the next F8.
  gBootFlow.BootMenuMessageShown = TRUE;
  CHAR16 *text = GetHiiString(kOwnPackageList, kEnteringBootMenuId, nullptr);
  if (text != nullptr) gPostManagerProtocol.ShowPostMessage(text);
  FreeAndClear(&text);
}

VOID LeaveQuietBootLogo() {
  // With the flag at 0, StepProgressBar no longer draws the bar over the text screen.
  gPostManager.QuietBoot = 0;
  ClearGraphicsScreen();
  InvalidateBootLogoTable();
  RunHook(HookId::HOOK_LEAVE_QUIET_BOOT, EmptyMethod);
  DrawPostLogo();
}

// The first match wins: a Key#### option on plain F2 or F8 is never reached, and TAB acts only
// when neither an option nor a checker takes it.
VOID HandleKey(const KeyRecord &key) {
  BootFlowState &flow = gBootFlow;
  if (RequestsSetup(key)) {
    flow.SetupRequest = 1;
  } else if (key.ScanCode == SCAN_F8 && MatchKeyShiftState(key.KeyShiftState, kNoModifier)) {
    AnnounceBootMenu();
    flow.Condition = Condition::BootMenu;
  } else if (const HotKeyRecord *record = FindHotKey(key)) {
    flow.Condition = Condition::HotKeyOption;
    flow.HotKeyOption = record->BootOption;
  } else if (RunHotKeyCheckers(key)) {
    flow.Condition = Condition::CheckerClaimed;
  } else if (key.ScanCode == 0 && key.UnicodeChar == CHAR_TAB && gPostManager.QuietBoot) {
    LeaveQuietBootLogo();
  }
}

}  // namespace

// The first null entry ends the table, so the present one claims nothing. A checker that returns
// TRUE without a callback doesn't count, and the next one is asked.
BOOLEAN RunHotKeyCheckers(const KeyRecord &Key) {
  for (HotKeyChecker checker : kHotKeyCheckers) {
    if (checker == nullptr) break;
    BootFlowRowCallback callback = nullptr;
    if (checker(Key.UnicodeChar, Key.ScanCode, Key.KeyShiftState, &callback) && callback != nullptr) {
      gBootFlow.ClaimedKeyCallback = callback;
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS ReadPostHotKeys() {
  if (gST == nullptr || gBS == nullptr) return EFI_NOT_READY;
  const ConsoleKeys keys = FindConsoleKeys();
  if (gST->ConIn == nullptr || gBootFlow.SetupRequest || gBootFlow.Condition != Condition::Normal) {
    return keys.Found() ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  auto read = [&](KeyRecord *key) { return keys.Read(key); };
  EFI_STATUS status = EFI_SUCCESS;
  for (UINTN round = 0; round < kMaxKeysPerPoll; ++round) {
    KeyRecord key{};
    status = read(&key);
    // The drain below normally leaves the queue empty, so the next round ends here and
    // EFI_NOT_READY is the usual result even after a key was handled.
    if (EFI_ERROR(status)) return status;
    for (UINTN dropped = 0; dropped < kMaxKeysPerPoll; ++dropped) {
      KeyRecord scratch{};
      if (EFI_ERROR(read(&scratch))) break;
    }
    HandleKey(key);
  }
  return status;
}

VOID CheckPostHotKeys(VOID *, VOID *) { ReadPostHotKeys(); }

}  // namespace vexo
