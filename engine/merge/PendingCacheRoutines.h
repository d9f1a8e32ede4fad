// Variable-cache steps the merge and Form Browser 2 call, which the variable cache provides.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Grows the cache arrays to the working variable count (new entries empty).
VOID GrowVariableCache();
// Re-reads one variable from its store into the working copy.
VOID RefreshWorkingVariable(UINTN VariableIndex);
// Re-reads a control's value and, for an interactive control, calls its driver (refresh event).
VOID RefreshControlValue(const VOID *ControlHead);

inline constexpr UINTN kDynamicPageCountVariableIndex = 18;

}  // namespace vexo
