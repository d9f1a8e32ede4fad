// Reading and writing one setup variable in its store: UEFI variable services or the HII
// varstore of the driver that owns it.
#pragma once

#include <uefi/Uefi.h>

#include <array>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

// TRUE for UEFI variable services (flag 0x1000, or an index of the table's UEFI rows); never
// for a name/value varstore (flag 0x2000), which its driver's Config Access holds.
BOOLEAN UsesUefiVariableServices(UINT32 Index, const SetupVariable *Record);

// The record of variable Index, or nullptr.
SetupVariable *VariableRecord(UINT32 Index);
// The record's name with a terminator (the stored one may fill all 40 characters).
std::array<CHAR16, kSetupVariableNameChars + 1> VariableNameOf(const SetupVariable &Record);

// A new pool block with the variable's stored bytes (caller frees), or NULL with size 0.
VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size);
// Writes the variable to its store, then refreshes its working-copy entry. A variable flagged
// as never written back counts as written.
EFI_STATUS WriteVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size);

}  // namespace vexo
