/*
 * Moves one setup variable between its store and a caller's buffer, with the record's flags and
 * the index table choosing the way. A read takes the working copy for a cache-only record, else
 * UEFI variable services or the owning driver's configuration, and returns a new block. A write
 * goes to one of the two stores and then refreshes the cache entry, so the working copy follows
 * what the store holds. Reads through variable services also keep the attributes in the record for
 * later writes.
 */
#include "engine/cache/VariableStores.h"

#include <algorithm>
#include <cstring>

#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VarStoreConfig.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"

namespace vexo {
namespace {

constexpr UINT32 kDefaultAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

}  // namespace

BOOLEAN UsesUefiVariableServices(UINT32 Index, const SetupVariable *Record) {
  if (Record != nullptr && (Record->VariableFlags & kVariableEfiVarStore) != 0) return TRUE;
  // A name/value varstore is only its driver's: no UEFI variable holds it, whatever its index.
  if (Record != nullptr && (Record->VariableFlags & kVariableNameValue) != 0) return FALSE;
  // Reached with no record or with neither flag set; the index alone then decides.
  return SpecialIndex(Index).Store == VariableStoreKind::Uefi;
}

SetupVariable *VariableRecord(UINT32 Index) { return VariableAt(gForms.Tables, Index); }

std::array<CHAR16, kSetupVariableNameChars + 1> VariableNameOf(const SetupVariable &Record) {
  std::array<CHAR16, kSetupVariableNameChars + 1> name{};
  std::memcpy(name.data(), Record.Name, sizeof(Record.Name));
  return name;
}

VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size) {
  if (Size == nullptr) return nullptr;
  *Size = 0;
  SetupVariable *record = VariableRecord(Index);
  if (record == nullptr) return nullptr;

  // The working copy is the only source here, so an empty entry or a cache not loaded yet reads as
  // no variable.
  if ((record->VariableFlags & kVariableCacheOnly) != 0) {
    const VariableCacheState &c = gVariableCache;
    if (c.Working == nullptr || Index >= c.WorkingCount || c.Working[Index].Size == 0) return nullptr;
    const VariableCacheEntry &entry = c.Working[Index];
    VOID *copy = AllocateZeroPool(entry.Size);
    if (copy == nullptr) return nullptr;
    if (entry.Bytes != nullptr) std::memcpy(copy, entry.Bytes, entry.Size);
    *Size = entry.Size;
    return copy;
  }

  if (UsesUefiVariableServices(Index, record)) {
    if (gRT == nullptr) return nullptr;
    // Filled in before the read, so the record has usable attributes even when the variable does
    // not exist yet.
    if (record->Attributes == 0) record->Attributes = kDefaultAttributes;
    auto name = VariableNameOf(*record);
    EFI_GUID guid = record->VariableGuid;
    UINT32 attributes = 0;
    UINTN size = 0;
    VOID *bytes = ReadVariableAlloc(name.data(), &guid, &attributes, &size);
    if (bytes == nullptr) return nullptr;
    record->Attributes = attributes;
    *Size = size;
    return bytes;
  }

  UINT8 *bytes = nullptr;
  UINTN got = 0;
  if (EFI_ERROR(ExtractVariableConfig(record, &bytes, &got, 0, record->Size)) || bytes == nullptr) return nullptr;
  // An answer with fewer digits than the declared size is filled up with zeros.
  const UINTN size = std::max<UINTN>(got, record->Size);
  // With a declared size of 8, an answer of 5 bytes grows to 8, while one of 12 bytes stays 12.
  if (size > got) {
    auto *full = static_cast<UINT8 *>(ReallocateCopy(bytes, got, size));
    if (full == nullptr) {
      FreeAndClear(&bytes);
      return nullptr;
    }
    bytes = full;
  }
  *Size = size;
  return bytes;
}

EFI_STATUS WriteVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size) {
  SetupVariable *record = VariableRecord(Index);
  if (Data == nullptr || record == nullptr) return EFI_INVALID_PARAMETER;
  if ((record->VariableFlags & kVariableNeverWritten) != 0) return EFI_SUCCESS;
  EFI_STATUS status;
  if (UsesUefiVariableServices(Index, record)) {
    if (gRT == nullptr) return EFI_NOT_READY;
    auto name = VariableNameOf(*record);
    EFI_GUID guid = record->VariableGuid;
    // SetVariable rejects an existing variable whose attributes differ, so the ones found by the
    // last read are passed back.
    const UINT32 attributes = record->Attributes ? record->Attributes : kDefaultAttributes;
    status = gRT->SetVariable(name.data(), &guid, attributes, Size, const_cast<VOID *>(Data));
  } else {
    status = RouteVariableConfig(record, Data, Size);
  }
  if (EFI_ERROR(status)) return status;
  // An error from here can come after the store has already taken the new bytes.
  return RefreshCacheEntry(Index);
}

}  // namespace vexo
