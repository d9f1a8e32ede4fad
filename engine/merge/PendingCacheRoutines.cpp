#include "engine/merge/PendingCacheRoutines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/cache/VariableCache.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"

namespace vexo {

// The merge does not say which package list brought the new variables: each record past the
// cache's count names its own, and the cache grows once and applies that list's page defaults.
VOID GrowVariableCache() {
  const UINTN previous = gVariableCache.WorkingCount;
  if (gVariableCache.Working == nullptr) return;
  const UINT32 count = CurrentVariableCount();
  std::vector<UINT64> handles;
  for (UINT32 i = (UINT32)previous; i < count; ++i) {
    const SetupVariable *at = VariableAt(gForms.Tables, i);
    if (at == nullptr) continue;
    // Joined tables keep their records 4-byte aligned: the handle is copied out.
    UINT64 handle = 0;
    std::memcpy(&handle, reinterpret_cast<const UINT8 *>(at) + offsetof(SetupVariable, HiiHandle), sizeof(handle));
    if (handle == 0 || std::find(handles.begin(), handles.end(), handle) != handles.end()) continue;
    handles.push_back(handle);
  }
  // New variables of no package list still get entries; the dropped-page handle matches no page.
  if (handles.empty() && count > previous) handles.push_back(kDroppedPageHandle);
  for (UINT64 handle : handles) GrowVariableCache(handle, previous);
}

VOID RefreshWorkingVariable(UINTN VariableIndex) { RefreshCacheEntry((UINT32)VariableIndex); }

VOID RefreshControlValue(const VOID *ControlHead) {
  if (ControlHead == nullptr) return;
  // The event holds a copy of the control head only: the value slots are not needed here.
  SetupControl control;
  std::memcpy(&control, ControlHead, sizeof(control));
  if (EFI_ERROR(ReadControlValue(&control)) || !(control.ControlFlags & kControlInteractive)) return;
  // The driver is told of the value just read, as for a change by the user.
  const UINTN width = GetQuestionStorageWidth(&control);
  std::vector<UINT8> value(width, 0);
  const UINT32 offset = GetQuestionOffset(QuestionOpcodeOf(&control), control.HiiHandle);
  if (width == 0 || EFI_ERROR(ReadCachedValue(control.VariableIndex, offset, width, value.data(), FALSE))) return;
  KeepPendingValue(&control, value.data());
  CallControlCallback(&control, control.QuestionId, 0, kEngineActionChange);
}

}  // namespace vexo
