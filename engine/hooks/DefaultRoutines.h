// The engine's own hook routines: placeholders shared by many groups and the defaults of the
// option, pointer and load-defaults hooks.
#pragma once

#include "engine/hooks/HookTypes.h"

namespace vexo {

// Option bytes in argument order: console text attributes for the text-mode objects.
inline constexpr std::array<UINT8, kEngineOptionCount> kEngineOptionDefaults = {
    0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01, 0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

VOID EmptyMethod();
VOID EmptyMethod2(VOID *First, VOID *Second);
UINTN ReturnZeroStub(VOID *Argument);

EFI_STATUS GetEngineOptionFlags(const EngineOptionPointers &Options);
UINT32 MapPointerActionCode(const PointerClick *Click);
VOID RunLoadValueSet(VOID *ValueSet, VOID *Text);

}  // namespace vexo
