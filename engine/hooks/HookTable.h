// The static hook table: which routines run at each hook, fixed when the driver is built.
#pragma once

#include "engine/hooks/HookTypes.h"

namespace vexo {

// The driver's table: every id from 0xFFFF0001 to 0xFFFF0027, ascending.
HookTableView HookTable();

// The group of an id in a table, or nullptr when the table has none (the caller then runs
// its default). A group may hold no routine.
const HookGroup *FindHook(HookTableView Table, HookId Id);
inline const HookGroup *FindHook(HookId Id) { return FindHook(HookTable(), Id); }

}  // namespace vexo
