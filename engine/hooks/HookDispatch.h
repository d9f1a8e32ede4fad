// The dispatchers that hook points call: each runs the listed routines of its hook in table
// order, or the hook point's default once when the table has no group for the id.
#pragma once

#include "engine/hooks/HookTypes.h"

namespace vexo {

VOID RunHook(HookTableView Table, HookId Id, HookRoutine0 Default);
UINTN RunHook1(HookTableView Table, HookId Id, HookRoutine1 Default, VOID *Argument);
VOID RunHook2(HookTableView Table, HookId Id, HookRoutine2 Default, VOID *First, VOID *Second);
UINT8 RunPostStartHook(HookTableView Table, PostStartRoutine Default);
UINT32 MapKeyToActionHook(HookTableView Table, MapKeyRoutine Default, const KeyRecord *Key);
EFI_STATUS GetEngineColorsHook(HookTableView Table, EngineOptionsRoutine Default,
                               const EngineOptionPointers &Options);
UINT32 MapPointerActionHook(HookTableView Table, MapPointerRoutine Default, const PointerClick *Click);

// The same over the driver's table with the defaults the engine names.
VOID RunHook(HookId Id, HookRoutine0 Default);
UINTN RunHook1(HookId Id, HookRoutine1 Default, VOID *Argument);
VOID RunHook2(HookId Id, HookRoutine2 Default, VOID *First, VOID *Second);
UINT8 RunPostStartHook();
UINT32 MapKeyToActionHook(const KeyRecord *Key);
EFI_STATUS GetEngineColorsHook(const EngineOptionPointers &Options);
UINT32 MapPointerActionHook(const PointerClick *Click);

// Notify routine of the hot-key poll timers: raises HOOK_CHECK_POST_KEYS with the timer's
// event and context.
VOID EFIAPI CheckPostKeysNotify(EFI_EVENT Event, VOID *Context);

}  // namespace vexo
