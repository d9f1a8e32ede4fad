/*
 * Small routines for the hook table and the dispatchers' defaults. The Run... adapters turn the
 * untyped arguments of a two-argument hook into the types of the real routine.
 */
#include "engine/hooks/DefaultRoutines.h"

#include "engine/cache/SettingsStore.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {

VOID EmptyMethod() {}

VOID EmptyMethod2(VOID *, VOID *) {}

UINTN ReturnZeroStub(VOID *) { return 0; }

EFI_STATUS GetEngineOptionFlags(const EngineOptionPointers &Options) {
  for (UINTN i = 0; i < kEngineOptionCount; ++i) {
    if (Options.Option[i] != nullptr) *Options.Option[i] = kEngineOptionDefaults[i];
  }
  return EFI_SUCCESS;
}

// A click code without a case, such as 3, gives 0, the same answer as a null click.
UINT32 MapPointerActionCode(const PointerClick *Click) {
  if (Click == nullptr) return 0;
  switch (Click->ClickCode) {
    case 1: return 13;  // escape
    case 2: return 20;
    case 4: return 9;   // enter
    case 6: return 21;
    case 9: return 22;
    default: return 0;
  }
}

VOID RunLoadValueSet(VOID *ValueSet, VOID *Text) {
  LoadValueSet(static_cast<VariableCacheEntry *>(ValueSet), static_cast<const CHAR16 *>(Text));
}

// Size is a byte count carried in the pointer value itself, so it is cast back and never
// dereferenced.
VOID RunEncodeSetupPassword(VOID *Buffer, VOID *Size) {
  EncodeSetupPassword(static_cast<CHAR16 *>(Buffer), reinterpret_cast<UINTN>(Size));
}

}  // namespace vexo
