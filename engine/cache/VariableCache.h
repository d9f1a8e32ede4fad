// The variable cache: per variable index of the setup data a working copy of the variable's
// bytes (what the questions show and change), a standard-default and a manufacturing-default
// copy. Changes stay in the working copy until the save writes them back.
//
// Address rule: board and page code may hold a pointer to a working-copy buffer while setup
// runs. A buffer keeps its address for as long as its entry lives: loads, refreshes after a save,
// discards and writes copy into it in place while the bytes fit its capacity (at least the
// variable's declared size). Only a write or load that needs more room than the capacity moves
// it; every move raises gVariableCache.Generation, and holders re-fetch when it changed.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "engine/hooks/HookTypes.h"

namespace vexo {

struct SetupPage;
struct SetupVariable;
struct SetupControl;
class NameValueStores;

struct VariableCacheEntry {
  UINT8 *Bytes;   // pool block owned by the entry, or NULL
  UINTN Size;     // 0: empty
  UINTN Capacity; // bytes the block holds (0: Size); bytes past Size are zero
};

struct VariableCacheState {
  VariableCacheEntry *Working = nullptr;  // NULL until the first LoadVariableCache
  UINTN WorkingCount = 0;
  VariableCacheEntry *Standard = nullptr;
  VariableCacheEntry *Manufacturing = nullptr;
  UINTN DefaultCount = 0;
  VariableCacheEntry *Snapshot = nullptr;  // every variable as its store last gave it
  UINTN SnapshotCount = 0;
  UINT64 Generation = 0;      // raised whenever a working-copy buffer moves
  HookTableView Hooks{};      // the hook table the cache raises; empty: the driver's table
};
extern VariableCacheState gVariableCache;
VOID ResetVariableCacheState();

// Set when a question value changed (the no-change indexes excepted).
extern UINT8 gSettingsChanged;

enum class CacheOperation : UINT8 { Read = 0, Write = 1 };

// A new working-copy array read from the snapshot (rebuilt when it is missing, built for
// another variable count, or while the post state is 4 or below).
EFI_STATUS SnapshotVariables(VariableCacheEntry **Copy);
VOID FreeVariableSnapshot();

// Replaces the working copy with the stores' values; a variable without a stored value takes
// the fallback copy's bytes. Needs a variable list with at least one record (else
// EFI_NOT_READY).
EFI_STATUS LoadVariableCache(VariableCacheEntry *Fallback);

// The primitive behind the accessors, on any of the three copies: a write grows the entry, a
// read past the end gives zeros. EFI_INVALID_PARAMETER for an index outside the copy, a NULL
// buffer, width 0, or an empty entry that the store cannot fill.
EFI_STATUS AccessCacheEntry(CacheOperation Operation, VariableCacheEntry *Copy, UINT32 Index, UINT32 Offset,
                            UINT64 Width, VOID *Buffer);

EFI_STATUS ReadCachedValue(UINT32 Index, UINT32 Offset, UINT64 Width, VOID *Buffer, BOOLEAN StandardDefaults);
// Converts the special indexes, stores into the working copy, writes the platform language
// at once and (except for the no-change indexes) runs HOOK_VALUE_CHANGED and sets
// gSettingsChanged.
EFI_STATUS WriteCachedValue(UINT32 Index, UINT32 Offset, UINT64 Width, const VOID *Value);
// The same without the language write-through, the hook and the flag.
EFI_STATUS WriteCachedValueQuiet(UINT32 Index, UINT32 Offset, UINT64 Width, const VOID *Value);

EFI_STATUS ConvertCachedRead(UINT32 Index, UINT32 Offset, UINT64 Width, VOID *Buffer);
// Success (with *Converted a new block, caller frees) only for indexes 1, 7, 8 and 23.
EFI_STATUS ConvertCachedWrite(UINT32 Index, UINT32 *Offset, UINT64 *Width, const VOID *Value, UINT8 **Converted);

// Re-reads the variable from its store into the working copy (loading the working copy first
// when there is none).
EFI_STATUS RefreshCacheEntry(UINT32 Index);

// A new block with the working copy's bytes; *Size 0 asks for the whole entry and is capped by
// it. NULL when there is no working copy or the size is 0.
VOID *CopyCachedVariable(UINT32 Index, UINT64 *Size);
VOID *ReadVariableCachedFirst(UINT32 Index, const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes,
                              UINT64 *Size);

// Grows the three copies to the current variable count after package lists added variables,
// and applies the control defaults of the pages of that package list.
VOID GrowVariableCache(UINT64 HiiHandle, UINTN PreviousCount);
// A walk over many controls passes the name/value stores it read once (null: none read).
VOID ApplyPageControlDefaults(const SetupPage *Page, UINTN PreviousCount, const NameValueStores *Stores);
// Writes the control's defaults into the default copies and, when Working, the working copy.
VOID ApplyControlDefaults(SetupControl *Control, bool Working, const NameValueStores *Stores);
// After a merge that rebuilt the variable list: each entry moves to its variable's new index
// (matched by GUID, name and package list); variables new to the cache start from their store
// and their questions' defaults; entries of variables that are gone are released.
EFI_STATUS ReindexVariableCache(const std::vector<SetupVariable> &Previous);

// Releases the working copy, the default copies and the snapshot (the argument is not used:
// the cache knows its own counts).
VOID FreeWorkingCopy();

// Helpers shared by the cache's modules.
UINT32 CurrentVariableCount();
UINTN CopyCount(const VariableCacheEntry *Copy);
// Puts Size bytes into the entry, in place when they fit its capacity.
EFI_STATUS SetCacheEntry(VariableCacheEntry *Entry, const VOID *Data, UINTN Size, UINTN MinCapacity);
VOID ClearCacheEntry(VariableCacheEntry *Entry);
VOID ReleaseCacheArray(VariableCacheEntry **Copy, UINTN Count);
// The variable's declared size (0 when there is no record).
UINTN DeclaredVariableSize(UINT32 Index);
// Runs a plain hook on the cache's hook table with an empty default.
VOID RunCacheHook(HookId Id);

}  // namespace vexo
