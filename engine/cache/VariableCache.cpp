/*
 * Holds the setup variables in memory as arrays of entries indexed by variable number: a working
 * copy that questions read and edit, two copies of defaults, and a snapshot of the stores. Loading
 * clones the snapshot, fills gaps from a fallback, marks disabled boot entries and adopts the
 * result as the working copy. Reads and writes pass through AccessCacheEntry, with conversions
 * around them for the language and order variables. When the variable table is renumbered or
 * grows, the arrays must be brought in line by ReindexVariableCache or GrowVariableCache.
 * Generation rises when working buffers or their array are replaced, making earlier pointers
 * stale.
 */
#include "engine/cache/VariableCache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "boot/options/BootOptionLists.h"
#include "engine/cache/CacheFormsServices.h"
#include "boot/legacy/LegacyGroups.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VariableStores.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/NameValueStores.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookTable.h"
#include "engine/merge/OptionLists.h"

namespace vexo {

VariableCacheState gVariableCache;
// Set by writes that are not quiet, for indexes whose table entry raises a change.
UINT8 gSettingsChanged = 0;

namespace {

// Up to and including this value of gPostState the snapshot is read anew on each SnapshotVariables
// call; above it, an existing one of the right count is reused.
constexpr UINT64 kSnapshotRebuildPostState = 4;

// Snapshot entries are filled with Size alone and leave Capacity at 0, so the larger of the two
// gives the usable length of the buffer.
UINTN CapacityOf(const VariableCacheEntry &Entry) { return std::max(Entry.Capacity, Entry.Size); }

// Limiting the width to 32 bits keeps the sum with a 32-bit offset from wrapping in a 64-bit
// UINTN.
bool AddFits(UINT32 Offset, UINT64 Width, UINTN *End) {
  if (Width > 0xFFFFFFFFull) return false;
  *End = (UINTN)Offset + (UINTN)Width;
  return true;
}

// The whole array Copy replaced by Fresh, each working buffer kept in place when it can be.
// An entry that cannot take its fresh bytes is emptied (read again from the store on its next
// read) and the failure returned.
EFI_STATUS AdoptFreshCopy(VariableCacheEntry *Fresh, UINTN Count) {
  // Takes ownership of Fresh on both paths: its entries are either copied and released, or the
  // array itself becomes the working copy. Callers must not touch it afterwards.
  VariableCacheState &c = gVariableCache;
  // With an unchanged count the array stays, and SetCacheEntry reuses the buffers that are large
  // enough, so pointers into them survive a reload.
  if (c.Working != nullptr && c.WorkingCount == Count) {
    EFI_STATUS result = EFI_SUCCESS;
    for (UINTN i = 0; i < Count; ++i) {
      VariableCacheEntry &fresh = Fresh[i];
      if (fresh.Bytes == nullptr) {
        ClearCacheEntry(&c.Working[i]);
        continue;
      }
      const EFI_STATUS status = SetCacheEntry(&c.Working[i], fresh.Bytes, fresh.Size, DeclaredVariableSize((UINT32)i));
      if (EFI_ERROR(status)) {
        ClearCacheEntry(&c.Working[i]);
        // The loop goes on after a failure so the other entries are still refreshed; the last
        // failure is the one reported.
        result = status;
      }
    }
    ReleaseCacheArray(&Fresh, Count);
    return result;
  }
  ReleaseCacheArray(&c.Working, c.WorkingCount);
  c.Working = Fresh;
  c.WorkingCount = Count;
  // The array and its buffers were exchanged as a whole, so pointers taken before are no longer
  // valid.
  ++c.Generation;
  return EFI_SUCCESS;
}

// Order positions naming an existing option that is neither active nor hidden become the
// list's marker, so the questions show that option as disabled.
VOID MarkInactiveOptions(VariableCacheEntry &Entry, const std::vector<BootOptionRecord> &List, UINT16 Marker) {
  if (List.empty() || Entry.Bytes == nullptr) return;
  // The bound leaves a single trailing byte of an odd-sized entry alone.
  for (UINTN at = 0; at + 2 <= Entry.Size; at += 2) {
    UINT16 number;
    std::memcpy(&number, Entry.Bytes + at, 2);
    for (const BootOptionRecord &option : List) {
      if (option.OptionNumber != number) continue;
      if (!option.IsActive() && !option.IsHidden()) std::memcpy(Entry.Bytes + at, &Marker, 2);
      // The first option with this number decides. A number that is not in the list stays as it
      // is.
      break;
    }
  }
}

// Disabled devices (slot high byte set) of every legacy group become the boot list's marker.
VOID MarkDisabledLegacyDevices(VariableCacheEntry &Entry, UINT16 Marker) {
  if (Entry.Bytes == nullptr || Entry.Size == 0) return;
  UINTN at = 0;
  // A group is four bytes, a 16-bit length that counts itself, and then 16-bit device slots. With
  // a length of 6 at offset 0 the slots lie at 6 and 8 and the next group starts at 10. A slot of
  // 0xFF01 becomes the marker, while 0x0001 is kept.
  while (at + 6 <= Entry.Size) {
    UINT16 length;
    std::memcpy(&length, Entry.Bytes + at + 4, 2);
    // A length of zero, or one as large as the entry, cannot describe a group, so the walk stops
    // there.
    if (length == 0 || length >= Entry.Size) break;
    // A last group that claims more than the entry holds is cut at the entry's end.
    const UINTN end = std::min<UINTN>(at + 4 + length, Entry.Size);
    for (UINTN slot = at + 6; slot + 2 <= end; slot += 2) {
      UINT16 device;
      std::memcpy(&device, Entry.Bytes + slot, 2);
      if ((device & 0xFF00) != 0) std::memcpy(Entry.Bytes + slot, &Marker, 2);
    }
    at += (UINTN)length + 4;
  }
}

bool IsNoChangeIndex(UINT32 Index) { return !SpecialIndex(Index).RaisesChange; }

// Converts and stores the value in the working copy, writes the platform language through and
// then, unless Quiet or a no-change index, raises HOOK_VALUE_CHANGED and sets gSettingsChanged
// whatever the store's status (a refused language position included).
EFI_STATUS StoreInWorkingCopy(UINT32 Index, UINT32 Offset, UINT64 Width, const VOID *Value, bool Quiet) {
  // A failing conversion is the normal case here: ConvertCachedWrite refuses variables that need
  // no conversion, and their value is then stored as given.
  UINT32 offset = Offset;
  UINT64 width = Width;
  UINT8 *converted = nullptr;
  const VOID *value = Value;
  EFI_STATUS status = ConvertCachedWrite(Index, &offset, &width, Value, &converted);
  if (!EFI_ERROR(status)) {
    value = converted;
  } else {
    // A platform language position outside the table names no language: nothing is stored.
    if (Index == kPlatformLangIndex && status == EFI_INVALID_PARAMETER) return status;
    // The conversion may have changed the width before it failed, so the caller's own range is
    // used again.
    offset = Offset;
    width = Width;
  }
  if (gVariableCache.Working == nullptr) {
    FreeAndClear(&converted);
    return EFI_NOT_READY;
  }
  status = AccessCacheEntry(CacheOperation::Write, gVariableCache.Working, Index, offset, width,
                            const_cast<VOID *>(value));
  // The language does not wait for a save: the converted code goes to the store at once, and the
  // status of that write becomes the result. A quiet write changes the working copy only.
  if (!Quiet && Index == kPlatformLangIndex && !EFI_ERROR(status)) {
    status = WriteVariableByIndex(Index, value, width);
  }
  FreeAndClear(&converted);
  return status;
}

EFI_STATUS StoreCachedValue(UINT32 Index, UINT32 Offset, UINT64 Width, const VOID *Value, bool Quiet) {
  // A question without storage has no entry: nothing is written and no value changed.
  if (Index == kNoVariableIndex) return EFI_NOT_FOUND;
  const EFI_STATUS status = StoreInWorkingCopy(Index, Offset, Width, Value, Quiet);
  if (!Quiet && !IsNoChangeIndex(Index)) {
    // The hook runs before the flag is set, so a hook that looks at gSettingsChanged sees its
    // value from before this write.
    RunCacheHook(HookId::HOOK_VALUE_CHANGED);
    gSettingsChanged = 1;
  }
  return status;
}

}  // namespace

VOID ResetVariableCacheState() {
  gVariableCache = {};
  gSettingsChanged = 0;
}

UINT32 CurrentVariableCount() { return VariableCount(gForms.Tables); }

// The variable table can grow before the arrays do, so a known copy is limited to the smaller
// count: 12 variables with 10 working entries give 10. For an array the cache does not know, such
// as a caller's value set, the full variable count is assumed, and the caller must supply that
// many entries.
UINTN CopyCount(const VariableCacheEntry *Copy) {
  const VariableCacheState &c = gVariableCache;
  UINTN count = CurrentVariableCount();
  if (Copy == nullptr) return 0;
  if (Copy == c.Working) count = std::min<UINTN>(count, c.WorkingCount);
  else if (Copy == c.Standard || Copy == c.Manufacturing) count = std::min<UINTN>(count, c.DefaultCount);
  else if (Copy == c.Snapshot) count = std::min<UINTN>(count, c.SnapshotCount);
  return count;
}

// An index without a record gives 0, which as a minimum capacity has no effect.
UINTN DeclaredVariableSize(UINT32 Index) {
  const SetupVariable *record = VariableRecord(Index);
  return record ? record->Size : 0;
}

// A hook table held in the cache state takes the place of the default one.
VOID RunCacheHook(HookId Id) {
  if (gVariableCache.Hooks.empty()) RunHook(Id, nullptr);
  else RunHook(gVariableCache.Hooks, Id, nullptr);
}

// A buffer that is large enough is reused and its tail zeroed: 5 bytes put into a capacity of 8
// leave bytes 5 to 7 at zero. MinCapacity matters only when a new buffer is allocated. If that
// allocation fails, the entry keeps its old contents.
EFI_STATUS SetCacheEntry(VariableCacheEntry *Entry, const VOID *Data, UINTN Size, UINTN MinCapacity) {
  if (Entry->Bytes != nullptr && Size <= CapacityOf(*Entry)) {
    const UINTN capacity = CapacityOf(*Entry);
    // memmove lets Data point into the entry's own buffer.
    if (Size > 0) std::memmove(Entry->Bytes, Data, Size);
    std::memset(Entry->Bytes + Size, 0, capacity - Size);
    Entry->Size = Size;
    Entry->Capacity = capacity;
    return EFI_SUCCESS;
  }
  // At least one byte is requested, so an entry set to size 0 still gets a buffer.
  const UINTN capacity = std::max<UINTN>({Size, MinCapacity, 1});
  auto *bytes = static_cast<UINT8 *>(AllocateZeroPool(capacity));
  if (bytes == nullptr) return EFI_OUT_OF_RESOURCES;
  if (Size > 0) std::memcpy(bytes, Data, Size);
  // Only replacing an existing buffer makes old pointers stale; a first buffer does not count. The
  // old buffer is freed after the copy, because Data may point into it.
  if (Entry->Bytes != nullptr) ++gVariableCache.Generation;
  FreeAndClear(&Entry->Bytes);
  Entry->Bytes = bytes;
  Entry->Size = Size;
  Entry->Capacity = capacity;
  return EFI_SUCCESS;
}

// The buffer is kept and zeroed, and only the size drops to 0. AccessCacheEntry takes that size as
// a sign to load the variable from its store on the next read.
VOID ClearCacheEntry(VariableCacheEntry *Entry) {
  if (Entry->Bytes != nullptr) std::memset(Entry->Bytes, 0, CapacityOf(*Entry));
  // Has to come before Size is reset, since for an entry without a recorded capacity the length of
  // the buffer is known only from Size.
  Entry->Capacity = CapacityOf(*Entry);
  Entry->Size = 0;
}

// Count must be the number of entries the array was allocated with, as the buffers are freed one
// by one. The caller's pointer ends up null, so releasing twice does no harm.
VOID ReleaseCacheArray(VariableCacheEntry **Copy, UINTN Count) {
  if (Copy == nullptr || *Copy == nullptr) return;
  for (UINTN i = 0; i < Count; ++i) FreeAndClear(&(*Copy)[i].Bytes);
  FreeAndClear(Copy);
}

VOID FreeVariableSnapshot() {
  ReleaseCacheArray(&gVariableCache.Snapshot, gVariableCache.SnapshotCount);
  gVariableCache.SnapshotCount = 0;
}

// The two default copies share DefaultCount, so the counts are reset only after both have been
// released.
VOID FreeWorkingCopy() {
  VariableCacheState &c = gVariableCache;
  ReleaseCacheArray(&c.Working, c.WorkingCount);
  ReleaseCacheArray(&c.Standard, c.DefaultCount);
  ReleaseCacheArray(&c.Manufacturing, c.DefaultCount);
  FreeVariableSnapshot();
  c.WorkingCount = 0;
  c.DefaultCount = 0;
}

// Two layers are at work: the snapshot stays with the cache and saves repeated store reads, while
// *Copy is a separate clone that the caller owns. On failure *Copy stays null.
EFI_STATUS SnapshotVariables(VariableCacheEntry **Copy) {
  VariableCacheState &c = gVariableCache;
  const UINT32 count = CurrentVariableCount();
  *Copy = nullptr;
  if (c.Snapshot == nullptr || c.SnapshotCount != count || gPostState <= kSnapshotRebuildPostState) {
    FreeVariableSnapshot();
    c.Snapshot = static_cast<VariableCacheEntry *>(AllocateZeroPool(sizeof(VariableCacheEntry) * std::max<UINT32>(count, 1)));
    if (c.Snapshot == nullptr) return EFI_OUT_OF_RESOURCES;
    c.SnapshotCount = count;
    for (UINT32 i = 0; i < count; ++i) {
      UINT64 size = 0;
      c.Snapshot[i].Bytes = static_cast<UINT8 *>(ReadVariableByIndex(i, &size));
      c.Snapshot[i].Size = size;
      if (size > 0 && c.Snapshot[i].Bytes == nullptr) {
        // The store reported a size but gave no data, so the variable is represented by zeros of
        // that size.
        c.Snapshot[i].Bytes = static_cast<UINT8 *>(AllocateZeroPool(size));
        if (c.Snapshot[i].Bytes == nullptr) c.Snapshot[i].Size = 0;
      }
    }
  }
  auto *fresh = static_cast<VariableCacheEntry *>(AllocateZeroPool(sizeof(VariableCacheEntry) * std::max<UINT32>(count, 1)));
  if (fresh == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINT32 i = 0; i < count; ++i) {
    VariableCacheEntry &snap = c.Snapshot[i];
    // A variable without stored data keeps a null buffer in the clone, which is how
    // LoadVariableCache recognises the entries to take from its fallback.
    if (snap.Size == 0) continue;
    // Reserving the declared size lets a short variable grow later without its buffer moving.
    const UINTN capacity = std::max<UINTN>(snap.Size, DeclaredVariableSize(i));
    fresh[i].Bytes = static_cast<UINT8 *>(AllocateZeroPool(capacity));
    if (fresh[i].Bytes == nullptr) {
      ReleaseCacheArray(&fresh, count);
      return EFI_OUT_OF_RESOURCES;
    }
    // "DynamicPageCount" keeps the count the engine holds now.
    if (i == kDynamicPageCountIndex && snap.Bytes != nullptr && snap.Size >= 2 && c.Working != nullptr) {
      // The current value is read into the snapshot buffer first, so the copy below carries it
      // into the clone.
      ReadCachedValue(i, 0, 2, snap.Bytes, FALSE);
    }
    if (snap.Bytes != nullptr) std::memcpy(fresh[i].Bytes, snap.Bytes, snap.Size);
    fresh[i].Size = snap.Size;
    fresh[i].Capacity = capacity;
  }
  *Copy = fresh;
  return EFI_SUCCESS;
}

// Reloads the stores over the working copy, dropping edits that were not saved. Fallback supplies
// only the variables for which the stores gave nothing, and it may be null. The boot option lists
// must be filled beforehand, because the marking steps compare against them.
EFI_STATUS LoadVariableCache(VariableCacheEntry *Fallback) {
  VariableCacheState &c = gVariableCache;
  if (gForms.Services == nullptr) gForms.Services = CacheFormsServices();
  // With a working copy present this is a reload, so the old snapshot must go or its earlier
  // values would come back.
  if (c.Working != nullptr) FreeVariableSnapshot();
  const UINT32 count = CurrentVariableCount();
  if (count == 0) return EFI_NOT_READY;

  VariableCacheEntry *fresh = nullptr;
  EFI_STATUS status = SnapshotVariables(&fresh);
  if (EFI_ERROR(status)) return status;
  EFI_STATUS result = EFI_SUCCESS;
  // CopyCount keeps the loop inside a default copy that has fewer entries than the variable table.
  const UINTN fallbackCount = Fallback ? CopyCount(Fallback) : 0;
  for (UINT32 i = 0; i < count; ++i) {
    VariableCacheEntry &entry = fresh[i];
    if (entry.Bytes == nullptr && i < fallbackCount && Fallback[i].Size != 0 && Fallback[i].Bytes != nullptr) {
      if (EFI_ERROR(SetCacheEntry(&entry, Fallback[i].Bytes, Fallback[i].Size, DeclaredVariableSize(i)))) {
        result = EFI_OUT_OF_RESOURCES;
      }
    }
  }
  // Marking is done on the fresh clone, so the snapshot keeps the order values as they were
  // stored.
  if (kBootOrderIndex < count) MarkInactiveOptions(fresh[kBootOrderIndex], gBootOptions.Boot, gBootOptions.BootMarker);
  if (kDriverOrderIndex < count) {
    MarkInactiveOptions(fresh[kDriverOrderIndex], gBootOptions.Driver, gBootOptions.DriverMarker);
  }
  if (kLegacyDevOrderIndex < count) MarkDisabledLegacyDevices(fresh[kLegacyDevOrderIndex], gBootOptions.BootMarker);
  const EFI_STATUS adopted = AdoptFreshCopy(fresh, count);
  // A failure while adopting takes precedence over a fallback entry that could not be copied.
  return EFI_ERROR(adopted) ? adopted : result;
}

// One entry point for reading and writing any of the copies. A write may enlarge the entry, and a
// read of an empty entry loads it from the store, so even a read can change the cache. Writing
// leaves the store untouched. A zero width, a null buffer or an index beyond the copy gives
// EFI_INVALID_PARAMETER.
EFI_STATUS AccessCacheEntry(CacheOperation Operation, VariableCacheEntry *Copy, UINT32 Index, UINT32 Offset,
                            UINT64 Width, VOID *Buffer) {
  UINTN end = 0;
  if (Copy == nullptr || Index >= CopyCount(Copy) || Buffer == nullptr || Width == 0 || !AddFits(Offset, Width, &end)) {
    return EFI_INVALID_PARAMETER;
  }
  VariableCacheEntry &entry = Copy[Index];
  if (Operation == CacheOperation::Write) {
    if (entry.Bytes == nullptr || entry.Size == 0) {
      // A new entry has the variable's declared size (more only when the write reaches past it).
      const UINTN declared = DeclaredVariableSize(Index);
      if (EFI_ERROR(SetCacheEntry(&entry, nullptr, 0, std::max(end, declared)))) return EFI_INVALID_PARAMETER;
      entry.Size = std::max(end, declared);
    } else if (end > entry.Size) {
      // Inside the reserved capacity only the size moves. The bytes skipped by the write read as
      // zero, since SetCacheEntry and ClearCacheEntry zero the unused part.
      if (end <= CapacityOf(entry)) {
        entry.Size = end;
      } else {
        auto *grown = static_cast<UINT8 *>(ReallocateCopy(entry.Bytes, entry.Size, end));
        if (grown == nullptr) return EFI_INVALID_PARAMETER;
        entry.Bytes = grown;
        entry.Size = end;
        entry.Capacity = end;
        // The buffer was reallocated, so pointers into the working copy must be fetched again; the
        // other copies are not tracked here.
        if (Copy == gVariableCache.Working) ++gVariableCache.Generation;
      }
    }
    std::memcpy(entry.Bytes + Offset, Buffer, (UINTN)Width);
    return EFI_SUCCESS;
  }

  if (entry.Size == 0) {
    UINT64 size = 0;
    VOID *stored = ReadVariableByIndex(Index, &size);
    // A variable that the store lacks too is an error, and Buffer has not been touched at this
    // point.
    if (stored == nullptr || size == 0) {
      FreeAndClear(&stored);
      return EFI_INVALID_PARAMETER;
    }
    const EFI_STATUS status = SetCacheEntry(&entry, stored, size, DeclaredVariableSize(Index));
    FreeAndClear(&stored);
    if (EFI_ERROR(status)) return EFI_INVALID_PARAMETER;
  }
  // Zeroing first gives defined bytes beyond the end of the entry. Reading 4 bytes at offset 2 of
  // a 4-byte entry yields two stored bytes and two zeros, and an offset past the end yields zeros
  // with EFI_SUCCESS.
  std::memset(Buffer, 0, (UINTN)Width);
  if (Offset >= entry.Size) return EFI_SUCCESS;
  std::memcpy(Buffer, entry.Bytes + Offset, std::min<UINTN>((UINTN)Width, entry.Size - Offset));
  return EFI_SUCCESS;
}

EFI_STATUS ReadCachedValue(UINT32 Index, UINT32 Offset, UINT64 Width, VOID *Buffer, BOOLEAN StandardDefaults) {
  VariableCacheEntry *copy = gVariableCache.Working;
  // Without a working copy the standard defaults answer instead; if those are missing as well,
  // AccessCacheEntry rejects the null copy.
  if (StandardDefaults || copy == nullptr) copy = gVariableCache.Standard;
  const EFI_STATUS status = AccessCacheEntry(CacheOperation::Read, copy, Index, Offset, Width, Buffer);
  if (EFI_ERROR(status)) return status;
  return ConvertCachedRead(Index, Offset, Width, Buffer);
}

EFI_STATUS WriteCachedValue(UINT32 Index, UINT32 Offset, UINT64 Width, const VOID *Value) {
  return StoreCachedValue(Index, Offset, Width, Value, false);
}

// Neither raises the change hook nor sets gSettingsChanged, and a new language stays in memory.
EFI_STATUS WriteCachedValueQuiet(UINT32 Index, UINT32 Offset, UINT64 Width, const VOID *Value) {
  return StoreCachedValue(Index, Offset, Width, Value, true);
}

// The language variable holds a code as text, while its question works with a position in the
// language table. With the table "en-US", "fr-FR" and a stored "fr-FR" the buffer receives 1. If
// no code matches, the buffer keeps the raw bytes already read.
EFI_STATUS ConvertCachedRead(UINT32 Index, UINT32, UINT64 Width, VOID *Buffer) {
  if (Index != kPlatformLangIndex || gVariableCache.Working == nullptr || Index >= gVariableCache.WorkingCount) {
    return EFI_SUCCESS;
  }
  const VariableCacheEntry &entry = gVariableCache.Working[Index];
  if (entry.Bytes == nullptr || entry.Size == 0) return EFI_SUCCESS;
  // The stored text may lack a terminator, so the search for its end is bounded by the entry size.
  const UINTN textLength = strnlen(reinterpret_cast<const char *>(entry.Bytes), entry.Size);
  const std::vector<PlatformLanguage> &languages = gHiiStrings.Languages;
  for (UINTN i = 0; i < languages.size(); ++i) {
    const std::string &code = languages[i].Code;
    // The lengths must agree as well, so "en" does not match "en-US".
    if (code.size() != textLength || std::memcmp(code.data(), entry.Bytes, textLength) != 0) continue;
    std::memset(Buffer, 0, (UINTN)Width);
    const UINT16 position = (UINT16)i;
    std::memcpy(Buffer, &position, std::min<UINTN>((UINTN)Width, 2));
    break;
  }
  return EFI_SUCCESS;
}

// Turns the value of a question into the bytes its variable stores: a language position into a
// code, or a chosen option into a new order list. On success the caller frees *Converted and uses
// the updated Offset and Width; on failure *Converted is null, but Width may already have changed.
EFI_STATUS ConvertCachedWrite(UINT32 Index, UINT32 *Offset, UINT64 *Width, const VOID *Value, UINT8 **Converted) {
  *Converted = nullptr;
  if (Index == 0) return EFI_UNSUPPORTED;
  if (Value == nullptr || *Width == 0) return EFI_INVALID_PARAMETER;
  // An order edit covers the whole list at two bytes per option, so three boot options give a
  // width of 6.
  if (Index == kBootOrderIndex) *Width = 2 * gBootOptions.Boot.size();
  if (Index == kDriverOrderIndex) *Width = 2 * gBootOptions.Driver.size();
  UINT16 chosen = 0;
  std::memcpy(&chosen, Value, std::min<UINTN>(sizeof(chosen), (UINTN)*Width));
  switch (Index) {
    case kPlatformLangIndex: {
      const std::vector<PlatformLanguage> &languages = gHiiStrings.Languages;
      // The position is checked before it is used as an index; StoreInWorkingCopy relies on this
      // status to store nothing.
      if (chosen >= languages.size()) return EFI_INVALID_PARAMETER;
      const std::string &code = languages[chosen].Code;
      *Converted = static_cast<UINT8 *>(AllocateZeroPool(code.size() + 1));
      if (*Converted == nullptr) return EFI_OUT_OF_RESOURCES;
      // The extra zero byte ends the text. If a shorter code is written over a longer one, the
      // cached entry keeps its old size, and the terminator is what marks the new end.
      std::memcpy(*Converted, code.data(), code.size());
      *Offset = 0;
      *Width = code.size() + 1;
      return EFI_SUCCESS;
    }
    case kBootOrderIndex:
    case kDriverOrderIndex:
    case kLegacyDevOrderIndex: {
      std::vector<UINT8> order;
      EFI_STATUS status;
      if (Index == kLegacyDevOrderIndex) {
        // The edit works on UINTN locals, and the offset is handed back only if it succeeds.
        UINTN offset = *Offset, size = (UINTN)*Width;
        status = ApplyLegacyOrderEdit(chosen, &offset, &size, &order);
        if (!EFI_ERROR(status)) *Offset = (UINT32)offset;
      } else {
        UINT32 width = (UINT32)*Width;
        status = Index == kBootOrderIndex ? ApplyBootOrderEdit(chosen, Offset, &width, &order)
                                          : ApplyDriverOrderEdit(chosen, Offset, &width, &order);
      }
      if (EFI_ERROR(status)) return status;
      // An empty list would become a write of width 0, so it is refused here.
      if (order.empty()) return EFI_INVALID_PARAMETER;
      *Converted = static_cast<UINT8 *>(AllocateZeroPool(order.size()));
      if (*Converted == nullptr) return EFI_OUT_OF_RESOURCES;
      std::memcpy(*Converted, order.data(), order.size());
      *Width = order.size();
      return EFI_SUCCESS;
    }
    // Tells the caller that this variable has no conversion and its bytes are to be stored as
    // given.
    default: return EFI_INVALID_PARAMETER;
  }
}

// Brings one entry back to its stored value and drops edits to it. Without a working copy the
// whole cache is loaded instead.
EFI_STATUS RefreshCacheEntry(UINT32 Index) {
  VariableCacheState &c = gVariableCache;
  if (c.Working == nullptr) return LoadVariableCache(nullptr);
  if (Index >= c.WorkingCount) return EFI_INVALID_PARAMETER;
  UINT64 size = 0;
  VOID *stored = ReadVariableByIndex(Index, &size);
  EFI_STATUS status = EFI_SUCCESS;
  if (stored == nullptr || size == 0) {
    // The store no longer has the variable, so the old value must not linger in the entry.
    ClearCacheEntry(&c.Working[Index]);
  } else {
    status = SetCacheEntry(&c.Working[Index], stored, size, DeclaredVariableSize(Index));
    // Never a stale value: an entry that cannot take the stored bytes is read again later.
    if (EFI_ERROR(status)) ClearCacheEntry(&c.Working[Index]);
  }
  FreeAndClear(&stored);
  return status;
}

// *Size is both request and result: 0 or more than the entry holds means the whole entry. For a
// 10-byte entry, 16 returns 10 bytes and 4 returns the first 4. The caller frees the returned
// block.
VOID *CopyCachedVariable(UINT32 Index, UINT64 *Size) {
  const VariableCacheState &c = gVariableCache;
  if (Size == nullptr) return nullptr;
  if (c.Working == nullptr || Index >= CopyCount(c.Working)) {
    *Size = 0;
    return nullptr;
  }
  const VariableCacheEntry &entry = c.Working[Index];
  const UINT64 size = (*Size == 0 || *Size > entry.Size) ? entry.Size : *Size;
  *Size = size;
  if (size == 0 || entry.Bytes == nullptr) return nullptr;
  VOID *copy = AllocateZeroPool(size);
  if (copy != nullptr) std::memcpy(copy, entry.Bytes, size);
  else *Size = 0;
  return copy;
}

VOID *ReadVariableCachedFirst(UINT32 Index, const CHAR16 *, const EFI_GUID *, UINT32 *, UINT64 *Size) {
  if (Size == nullptr) return nullptr;
  *Size = 0;
  VOID *copy = CopyCachedVariable(Index, Size);
  // CopyCachedVariable leaves *Size at 0 when the entry is empty, and the store is then asked. The
  // value in the working copy, saved or not, therefore wins over the stored one.
  return copy != nullptr ? copy : ReadVariableByIndex(Index, Size);
}

namespace {

// A write that lands inside bytes the entry already holds is a plain copy (what AccessCacheEntry
// does for it); anything else (an empty entry, a growth, an index past the copy) goes through it.
VOID WriteControlValue(VariableCacheEntry *Copy, UINTN Count, UINT32 Index, UINT16 Offset, UINT16 Width,
                       UINT8 *Value) {
  if (Copy != nullptr && Index < Count) {
    VariableCacheEntry &entry = Copy[Index];
    if (entry.Bytes != nullptr && entry.Size != 0 && (UINTN)Offset + Width <= entry.Size) {
      std::memcpy(entry.Bytes + Offset, Value, Width);
      return;
    }
  }
  AccessCacheEntry(CacheOperation::Write, Copy, Index, Offset, Width, Value);
}

}  // namespace

// Writes the question's defaults into both default copies, and into the working copy only if
// Working is set. Default copies that do not exist are skipped, since AccessCacheEntry refuses a
// null copy.
VOID ApplyControlDefaults(SetupControl *Control, bool Working, const NameValueStores *Stores) {
  VariableCacheState &c = gVariableCache;
  if (Control == nullptr || Control->QuestionOpcode == 0 || Control->ValueWidth == 0) return;
  const UINT32 index = Control->VariableIndex;
  // These writes bypass ConvertCachedWrite, so a question's plain value would land unconverted on
  // the language text or the order lists.
  if (index == kPlatformLangIndex || index == kBootOrderIndex || index == kLegacyDevOrderIndex) return;
  const UINT16 offset = GetQuestionOffset(QuestionOpcodeOf(Control), Control->HiiHandle, Stores);
  const UINT16 width = Control->ValueWidth;
  const UINTN variables = CurrentVariableCount();
  // Both default arrays hold DefaultCount entries, which can be fewer than the table has
  // variables.
  const UINTN defaults = std::min<UINTN>(variables, c.DefaultCount);
  WriteControlValue(c.Manufacturing, defaults, index, offset, width, ControlManufacturingDefault(Control));
  WriteControlValue(c.Standard, defaults, index, offset, width, ControlStandardDefault(Control));
  if (Working) {
    WriteControlValue(c.Working, std::min<UINTN>(variables, c.WorkingCount), index, offset, width,
                      ControlStandardDefault(Control));
  }
}

VOID ApplyPageControlDefaults(const SetupPage *Page, UINTN PreviousCount, const NameValueStores *Stores) {
  if (Page == nullptr) return;
  for (UINT32 j = 0; j < Page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, Page, j);
    // Variables from PreviousCount on are new: their working copy starts from the defaults.
    if (control != nullptr) ApplyControlDefaults(control, control->VariableIndex >= PreviousCount, Stores);
  }
}

namespace {

// The largest UINTN value lies beyond any old count, so the range check in RemapEntries treats it
// as having no predecessor.
constexpr UINTN kNoOldIndex = ~(UINTN)0;

// The same variable: GUID, name and name string; with Strict also of the same package list.
bool SameVariable(const SetupVariable &A, const SetupVariable &B, bool Strict) {
  return A.VariableGuid == B.VariableGuid && (!Strict || A.HiiHandle == B.HiiHandle) &&
         A.NameStringId == B.NameStringId && std::memcmp(A.Name, B.Name, sizeof(A.Name)) == 0;
}

// A new entry array in which entry i is the old entry From[i] (moved, not copied); the old
// entries nobody took are released with the old array.
EFI_STATUS RemapEntries(VariableCacheEntry **Copy, UINTN OldCount, const std::vector<UINTN> &From) {
  if (*Copy == nullptr) return EFI_SUCCESS;
  auto *fresh = static_cast<VariableCacheEntry *>(
      AllocateZeroPool(sizeof(VariableCacheEntry) * std::max<UINTN>(From.size(), 1)));
  if (fresh == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < From.size(); ++i) {
    if (From[i] >= OldCount) continue;
    // The buffer changes hands and the old slot is blanked on the next line; otherwise
    // ReleaseCacheArray would free a buffer that the new array uses.
    fresh[i] = (*Copy)[From[i]];
    (*Copy)[From[i]] = VariableCacheEntry{};
  }
  ReleaseCacheArray(Copy, OldCount);
  *Copy = fresh;
  return EFI_SUCCESS;
}

}  // namespace

// Lines the cache up with a renumbered variable table. Previous is the table from before the
// change, so its positions are the old entry indexes. With A, B, C before and A, C, D now, from
// becomes 0, 2 and none: C's entry moves to index 1, B's is released and D is loaded afresh.
// Unsaved edits travel with their entries.
EFI_STATUS ReindexVariableCache(const std::vector<SetupVariable> &Previous) {
  VariableCacheState &c = gVariableCache;
  if (c.Working == nullptr) return EFI_SUCCESS;
  const UINT32 count = CurrentVariableCount();
  std::vector<UINTN> from(count, kNoOldIndex);
  std::vector<bool> taken(Previous.size(), false);
  bool moved = count != c.WorkingCount;
  // Same package list first; then a record whose list changed (a precompiled one bound anew).
  for (bool strict : {true, false}) {
    for (UINT32 i = 0; i < count; ++i) {
      const SetupVariable *record = VariableRecord(i);
      if (record == nullptr || from[i] != kNoOldIndex) continue;
      SetupVariable now;
      std::memcpy(&now, record, sizeof(now));  // joined records are only 4-byte aligned
      for (UINTN j = 0; j < Previous.size(); ++j) {
        if (taken[j] || !SameVariable(now, Previous[j], strict)) continue;
        from[i] = j;
        // An old entry can be claimed only once, so two records with the same identity pair up in
        // order instead of sharing one buffer.
        taken[j] = true;
        break;
      }
    }
  }
  for (UINT32 i = 0; i < count; ++i) moved |= from[i] != i;
  // With the same count and each variable at its old index, neither the arrays nor Generation are
  // touched.
  if (!moved) return EFI_SUCCESS;
  const UINTN oldWorking = c.WorkingCount, oldDefaults = c.DefaultCount;
  EFI_STATUS status = RemapEntries(&c.Working, oldWorking, from);
  if (EFI_ERROR(status)) return status;
  c.WorkingCount = count;
  ++c.Generation;
  // The two default copies share one count, so they are remapped together or not at all.
  if (c.Standard != nullptr && c.Manufacturing != nullptr) {
    status = RemapEntries(&c.Standard, oldDefaults, from);
    if (!EFI_ERROR(status)) status = RemapEntries(&c.Manufacturing, oldDefaults, from);
    if (EFI_ERROR(status)) return status;
    c.DefaultCount = count;
  }
  // Variables the cache did not hold before start from their store and their questions' defaults.
  for (UINT32 i = 0; i < count; ++i) {
    if (from[i] != kNoOldIndex) continue;
    UINT64 size = 0;
    VOID *stored = ReadVariableByIndex(i, &size);
    if (stored != nullptr && size > 0) status = SetCacheEntry(&c.Working[i], stored, size, DeclaredVariableSize(i));
    FreeAndClear(&stored);
    if (EFI_ERROR(status)) return status;
  }
  NameValueStores stores;
  // If the name/value stores cannot be read, the defaults are still applied, with a null store
  // list passed on.
  const NameValueStores *read = EFI_ERROR(stores.Read()) ? nullptr : &stores;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 p = 1; p < pages; ++p) {
    const SetupPage *page = PageAt(gForms.Tables, p);
    if (page == nullptr || page->HiiHandle == 0 || page->HiiHandle == kDroppedPageHandle) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      SetupControl *control = ControlAt(gForms.Tables, page, j);
      // Variables that had an entry before keep their values; only questions of newly added ones
      // go on to the defaults.
      if (control == nullptr || control->VariableIndex >= count || from[control->VariableIndex] != kNoOldIndex) continue;
      ApplyControlDefaults(control, true, read);
    }
  }
  return EFI_SUCCESS;
}

// Extends the cache after a package list has added variables at the end of the table, then applies
// the question defaults of that list's pages. PreviousCount is the number of variables before the
// addition.
VOID GrowVariableCache(UINT64 HiiHandle, UINTN PreviousCount) {
  VariableCacheState &c = gVariableCache;
  const UINT32 count = CurrentVariableCount();
  if (count > PreviousCount && c.Working != nullptr) {
    const UINTN bytes = sizeof(VariableCacheEntry);
    auto grow = [&](VariableCacheEntry **copy, UINTN old) {
      if (*copy == nullptr) return false;
      auto *grown = static_cast<VariableCacheEntry *>(ReallocateCopy(*copy, bytes * old, bytes * count));
      // On failure the old array and its count stay in use, so the cache remains consistent at its
      // former size.
      if (grown == nullptr) return false;
      *copy = grown;
      return true;
    };
    // The entry arrays move; the buffers the entries own stay where they are.
    const UINTN oldWorking = c.WorkingCount, oldDefaults = c.DefaultCount;
    if (grow(&c.Working, oldWorking)) c.WorkingCount = count;
    // DefaultCount rises only when both arrays have grown. If just the first one did, its extra
    // entries stay unused.
    const bool defaults = grow(&c.Standard, oldDefaults) && grow(&c.Manufacturing, oldDefaults);
    if (defaults) c.DefaultCount = count;
    // Starting at the larger of the two counts keeps entries that already hold values from being
    // overwritten.
    for (UINT32 i = (UINT32)std::max<UINTN>(PreviousCount, oldWorking); i < c.WorkingCount; ++i) {
      UINT64 size = 0;
      VOID *stored = ReadVariableByIndex(i, &size);
      if (size > 0) {
        if (stored == nullptr) stored = AllocateZeroPool(size);
        if (stored != nullptr) SetCacheEntry(&c.Working[i], stored, size, DeclaredVariableSize(i));
        if (defaults && stored != nullptr && i >= oldDefaults) {
          // The default copies start from the stored value, so bytes that no question covers have
          // sensible contents; the question defaults are laid over them below.
          SetCacheEntry(&c.Standard[i], stored, size, 0);
          SetCacheEntry(&c.Manufacturing[i], stored, size, 0);
        }
      }
      FreeAndClear(&stored);
    }
  }
  // New variables, and ones whose entry a removal emptied (a list that came back), start from
  // their questions' defaults.
  // An emptied entry is read from its store first; only a variable the store lacks is fresh.
  std::vector<bool> fresh(c.Working != nullptr ? c.WorkingCount : 0, false);
  for (UINTN i = 0; i < fresh.size(); ++i) {
    const SetupVariable *record = VariableRecord((UINT32)i);
    UINT64 owner = 0;  // joined records are only 4-byte aligned: the handle is copied out
    if (record != nullptr) {
      std::memcpy(&owner, reinterpret_cast<const UINT8 *>(record) + offsetof(SetupVariable, HiiHandle), sizeof(owner));
    }
    // Only empty entries owned by this package list are read again, which brings back the stored
    // settings of a list that was removed and returned.
    if (i < PreviousCount && c.Working[i].Size == 0 && record != nullptr && owner == HiiHandle) {
      UINT64 size = 0;
      VOID *stored = ReadVariableByIndex((UINT32)i, &size);
      if (stored != nullptr && size > 0) SetCacheEntry(&c.Working[i], stored, size, DeclaredVariableSize((UINT32)i));
      FreeAndClear(&stored);
    }
    // An old entry that is still empty after the store was asked counts as fresh too, so its
    // working value comes from the defaults.
    fresh[i] = i >= PreviousCount || c.Working[i].Size == 0;
  }
  NameValueStores stores;
  const NameValueStores *read = EFI_ERROR(stores.Read()) ? nullptr : &stores;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 p = 1; p < pages; ++p) {
    const SetupPage *page = PageAt(gForms.Tables, p);
    // Pages of other package lists are left out, so their defaults and working values are not
    // rewritten.
    if (page == nullptr || page->HiiHandle == kDroppedPageHandle || page->HiiHandle != HiiHandle) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      SetupControl *control = ControlAt(gForms.Tables, page, j);
      if (control == nullptr) continue;
      const UINT32 index = control->VariableIndex;
      // An index beyond the working array, possible if growing it failed, is judged by
      // PreviousCount alone; the write to the missing entry is then refused by AccessCacheEntry.
      ApplyControlDefaults(control, index < fresh.size() ? fresh[index] : index >= PreviousCount, read);
    }
  }
}

}  // namespace vexo
