/*
 * Runs the routines listed for a hook, or the given default when the table has no group for its
 * id. The dispatchers that take a table share ForEachRoutine and differ in how they combine the
 * routines' results. The overloads without a table pass the driver's own table and, for the typed
 * hooks, a fixed default. Tables are only read here, so the order of calls is the order in the
 * group.
 */
#include "engine/hooks/HookDispatch.h"

#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/hooks/HookTable.h"

namespace vexo {
namespace {

// Runs Call on every routine of the group that has the dispatcher's shape; false when the
// table has no group for the id.
template <class Call>
bool ForEachRoutine(HookTableView Table, HookId Id, HookKind Kind, Call &&call) {
  // A group that exists but lists nothing still returns true, so an empty group suppresses the
  // default.
  const HookGroup *group = FindHook(Table, Id);
  if (group == nullptr) return false;
  for (const HookRoutine &routine : group->Routines) {
    // Fn is a union, and only the member named by Kind may be called. A routine of another kind is
    // skipped without any sign.
    if (routine.Kind == Kind) call(routine.Fn);
  }
  return true;
}

}  // namespace

VOID RunHook(HookTableView Table, HookId Id, HookRoutine0 Default) {
  if (!ForEachRoutine(Table, Id, HookKind::Plain, [](auto &fn) { fn.Plain(); }) && Default) Default();
}

// Each routine overwrites the result, so the last one decides; an empty group gives 0.
UINTN RunHook1(HookTableView Table, HookId Id, HookRoutine1 Default, VOID *Argument) {
  UINTN result = 0;
  if (ForEachRoutine(Table, Id, HookKind::OneArgument, [&](auto &fn) { result = fn.OneArgument(Argument); })) {
    return result;
  }
  return Default ? Default(Argument) : 0;
}

VOID RunHook2(HookTableView Table, HookId Id, HookRoutine2 Default, VOID *First, VOID *Second) {
  if (!ForEachRoutine(Table, Id, HookKind::TwoArguments, [&](auto &fn) { fn.TwoArguments(First, Second); }) &&
      Default) {
    Default(First, Second);
  }
}

// Answers are combined bit by bit: 1 and 2 give 3. Every routine runs, even after one has returned
// a nonzero value.
UINT8 RunPostStartHook(HookTableView Table, PostStartRoutine Default) {
  UINT8 result = 0;
  if (ForEachRoutine(Table, HookId::HOOK_POST_START, HookKind::PostStart,
                     [&](auto &fn) { result |= fn.PostStart(); })) {
    return result;
  }
  return Default ? Default() : 0;
}

// A null key becomes a zeroed record, so routines always get a valid pointer, and the caller's
// record is never changed. The last routine's action is returned.
UINT32 MapKeyToActionHook(HookTableView Table, MapKeyRoutine Default, const KeyRecord *Key) {
  const KeyRecord original = Key ? *Key : KeyRecord{};
  UINT32 action = 0;
  // Each routine gets its own copy, so one that edits it does not change what the next sees.
  auto run = [&](MapKeyRoutine routine) {
    KeyRecord copy = original;
    action = routine(&copy);
  };
  if (ForEachRoutine(Table, HookId::HOOK_MAP_KEY_ACTION, HookKind::MapKey, [&](auto &fn) { run(fn.MapKey); })) {
    return action;
  }
  if (Default) run(Default);
  return action;
}

// The status is that of the last routine run. With neither a group nor a default the option bytes
// stay untouched and the result is EFI_SUCCESS.
EFI_STATUS GetEngineColorsHook(HookTableView Table, EngineOptionsRoutine Default,
                               const EngineOptionPointers &Options) {
  EFI_STATUS status = EFI_SUCCESS;
  if (ForEachRoutine(Table, HookId::HOOK_GET_ENGINE_OPTIONS, HookKind::EngineOptions,
                     [&](auto &fn) { status = fn.EngineOptions(Options); })) {
    return status;
  }
  return Default ? Default(Options) : EFI_SUCCESS;
}

// Click is handed on as it is, null included, so a listed routine has to cope with null itself.
UINT32 MapPointerActionHook(HookTableView Table, MapPointerRoutine Default, const PointerClick *Click) {
  UINT32 action = 0;
  if (ForEachRoutine(Table, HookId::HOOK_MAP_POINTER_ACTION, HookKind::MapPointer,
                     [&](auto &fn) { action = fn.MapPointer(Click); })) {
    return action;
  }
  return Default ? Default(Click) : 0;
}

VOID RunHook(HookId Id, HookRoutine0 Default) { RunHook(HookTable(), Id, Default); }

UINTN RunHook1(HookId Id, HookRoutine1 Default, VOID *Argument) {
  return RunHook1(HookTable(), Id, Default, Argument);
}

VOID RunHook2(HookId Id, HookRoutine2 Default, VOID *First, VOID *Second) {
  RunHook2(HookTable(), Id, Default, First, Second);
}

UINT8 RunPostStartHook() { return RunPostStartHook(HookTable(), CheckBootPassword); }

UINT32 MapKeyToActionHook(const KeyRecord *Key) { return MapKeyToActionHook(HookTable(), MapKeyToAction, Key); }

EFI_STATUS GetEngineColorsHook(const EngineOptionPointers &Options) {
  return GetEngineColorsHook(HookTable(), GetEngineOptionFlags, Options);
}

UINT32 MapPointerActionHook(const PointerClick *Click) {
  return MapPointerActionHook(HookTable(), MapPointerActionCode, Click);
}

// Bridges the EFIAPI calling convention that firmware uses for event notifications to the plain
// routine shape of the hook table.
VOID EFIAPI CheckPostKeysNotify(EFI_EVENT Event, VOID *Context) {
  RunHook2(HookId::HOOK_CHECK_POST_KEYS, CheckPostHotKeys, Event, Context);
}

}  // namespace vexo
