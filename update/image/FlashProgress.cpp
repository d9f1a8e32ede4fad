/*
 * Keeps the write's progress in gUpdate.Progress. StartFlashProgress must run before the counter
 * moves, since later readings are measured against the value it saves.
 */
#include "update/image/FlashProgress.h"

#include "update/UpdateState.h"

namespace vexo {
namespace {

VOID NoBegin() {}
VOID EFIAPI NoProgress() {}

}  // namespace

VOID SetFlashProgressHooks(const FlashProgressHooks *Hooks) {
  gUpdate.Progress.Hooks = Hooks != nullptr ? *Hooks : FlashProgressHooks{};
}

const FlashProgressHooks &CurrentFlashProgressHooks() {
  FlashProgressHooks &hooks = gUpdate.Progress.Hooks;
  // Null members are filled in here on use, so callers can call both hooks without a test.
  if (hooks.Begin == nullptr) hooks.Begin = NoBegin;
  if (hooks.OnProgress == nullptr) hooks.OnProgress = NoProgress;
  return hooks;
}

VOID StartFlashProgress(UINT32 *Counter) {
  gUpdate.Progress.Counter = Counter;
  gUpdate.Progress.StartValue = ReadFlashWord(Counter);
}

BOOLEAN ReadFlashProgress(UINT32 *Value, UINT32 *Maximum) {
  const FlashProgressState &progress = gUpdate.Progress;
  if (progress.Counter == nullptr || Value == nullptr || Maximum == nullptr) return FALSE;
  // From a start of 100, a counter at 30 gives 70; a counter at 101 wraps to 0xFFFFFFFF and is
  // rejected below.
  const UINT32 value = progress.StartValue - ReadFlashWord(progress.Counter);
  if (value > progress.StartValue) return FALSE;
  *Value = value;
  *Maximum = progress.StartValue;
  return TRUE;
}

}  // namespace vexo
