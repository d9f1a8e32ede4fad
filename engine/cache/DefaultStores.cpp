/*
 * Builds two default copies of the setup variables, Standard and Manufacturing, held in
 * gVariableCache with one shared DefaultCount. LoadDefaultCopies starts both from the stored
 * variables, applies the page controls' defaults, overlays each copy with its own default store
 * and finally puts the stored passwords back, so later steps win over earlier ones. LoadDefaults
 * runs that first, then swaps the stored option orders for default ones and calls the ready hook.
 * RereadDefaultCopies refreshes a single variable in both copies from its stored bytes.
 */
#include "engine/cache/DefaultStores.h"

#include <uefi/LegacyBios.h>

#include <algorithm>
#include <cstring>

#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VariableStores.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/NameValueStores.h"
#include "lib/DevicePathLib.h"

namespace vexo {

DefaultStoresState gDefaultStores;

VOID ResetDefaultStoresState() { gDefaultStores = {}; }

namespace {

// Owns the pool buffer of one stored variable and frees it at the end of its scope. It must not be
// copied, since both objects would free the same buffer.
struct StoredValue {
  UINT8 *Bytes = nullptr;
  UINTN Size = 0;
  ~StoredValue() { FreeAndClear(&Bytes); }
};

VOID ReadStored(UINT32 Index, StoredValue *Value) {
  UINT64 size = 0;
  Value->Bytes = static_cast<UINT8 *>(ReadVariableByIndex(Index, &size));
  Value->Size = Value->Bytes ? size : 0;
}

// Every variable of the copy overlaid from the NVAR store in the named variable; the first
// variable that could not take its store value is reported.
EFI_STATUS ApplyDefaultStore(const CHAR16 *Name, VariableCacheEntry *Copy, UINTN Count) {
  UINTN size = 0;
  EFI_STATUS result = EFI_SUCCESS;
  // A missing or empty store variable leaves the copy as it is and counts as success. The store
  // points into this buffer, so it can be freed only after the loop.
  auto *bytes = static_cast<UINT8 *>(ReadVariableAlloc(Name, &kDefaultStoresGuid, nullptr, &size));
  if (bytes != nullptr && size > 0) {
    NvarStore store;
    store.Base = bytes;
    store.Size = size;
    InitNvarStore(&store, 0);
    for (UINT32 i = 0; i < Count; ++i) {
      const EFI_STATUS status = ApplyDefaultStoreVariable(i, &store, &Copy[i]);
      if (EFI_ERROR(status) && !EFI_ERROR(result)) result = status;
    }
  }
  FreeAndClear(&bytes);
  return result;
}

VOID SetEntryFromVariable(VariableCacheEntry *Entry, const CHAR16 *Name, const EFI_GUID &Guid) {
  // Clearing first means that a missing variable leaves the entry empty instead of holding its
  // former bytes.
  ClearCacheEntry(Entry);
  UINTN size = 0;
  VOID *bytes = ReadVariableAlloc(Name, &Guid, nullptr, &size);
  if (bytes != nullptr && size > 0) SetCacheEntry(Entry, bytes, size, 0);
  FreeAndClear(&bytes);
}

}  // namespace

// Zeroes the password span before copying, so bytes the stored value does not cover become 0 and
// not a default. With an entry of 200 bytes and 60 stored ones, the span is 80: bytes 0 to 59 come
// from the store and 60 to 79 are 0. Without stored bytes the whole span is 0.
VOID KeepStoredPasswords(VariableCacheEntry *Entry, const UINT8 *Stored, UINTN StoredSize) {
  if (Entry == nullptr || Entry->Bytes == nullptr) return;
  const UINTN span = std::min(Entry->Size, kPasswordFieldsSize);
  std::memset(Entry->Bytes, 0, span);
  if (Stored != nullptr) std::memcpy(Entry->Bytes, Stored, std::min(span, StoredSize));
}

EFI_STATUS ApplyDefaultStoreVariable(UINT32 Index, const NvarStore *Store, VariableCacheEntry *Entry) {
  const SetupVariable *record = VariableRecord(Index);
  if (record == nullptr || Entry == nullptr) return EFI_SUCCESS;
  auto name = VariableNameOf(*record);
  const EFI_GUID guid = record->VariableGuid;
  UINTN size = 0;
  // Asking with size 0 makes a variable that exists answer EFI_BUFFER_TOO_SMALL and give its size.
  if (GetNvarVariable(name.data(), &guid, nullptr, &size, nullptr, Store) != EFI_BUFFER_TOO_SMALL || size == 0) {
    return EFI_SUCCESS;  // the store holds no default for it
  }
  auto *value = static_cast<UINT8 *>(AllocateZeroPool(size));
  if (value == nullptr) return EFI_OUT_OF_RESOURCES;
  if (EFI_ERROR(GetNvarVariable(name.data(), &guid, nullptr, &size, value, Store))) {
    FreeAndClear(&value);
    return EFI_SUCCESS;
  }
  // The default store never changes the passwords: they keep the entry's bytes.
  if (Index == kEngineSetupIndex && size > kPasswordFieldsSize && Entry->Bytes != nullptr &&
      Entry->Size > kPasswordFieldsSize) {
    std::memcpy(value, Entry->Bytes, kPasswordFieldsSize);
  }
  EFI_STATUS status = EFI_SUCCESS;
  // A store value longer than the entry replaces it. Otherwise it covers just the front: a 60-byte
  // value in a 100-byte entry leaves bytes 60 to 99 with what the earlier steps put there.
  if (Entry->Size < size) status = SetCacheEntry(Entry, value, size, 0);
  else std::memcpy(Entry->Bytes, value, size);
  FreeAndClear(&value);
  return status;
}

EFI_STATUS LoadDefaultCopies() {
  VariableCacheState &c = gVariableCache;
  const UINT32 count = CurrentVariableCount();
  // The old arrays are released with the count they were made with, so this must come before
  // DefaultCount changes.
  ReleaseCacheArray(&c.Standard, c.DefaultCount);
  ReleaseCacheArray(&c.Manufacturing, c.DefaultCount);
  c.DefaultCount = 0;
  // Room for at least one entry is requested, so that a count of 0 still yields non-null arrays;
  // LoadDefaults reads null as a failed load.
  const UINTN bytes = sizeof(VariableCacheEntry) * std::max<UINT32>(count, 1);
  c.Standard = static_cast<VariableCacheEntry *>(AllocateZeroPool(bytes));
  c.Manufacturing = static_cast<VariableCacheEntry *>(AllocateZeroPool(bytes));
  if (c.Standard == nullptr || c.Manufacturing == nullptr) {
    FreeAndClear(&c.Standard);
    FreeAndClear(&c.Manufacturing);
    return EFI_OUT_OF_RESOURCES;
  }
  c.DefaultCount = count;

  StoredValue engineSetup;
  for (UINT32 i = 0; i < count; ++i) {
    StoredValue stored;
    ReadStored(i, &stored);
    if (stored.Size == 0) continue;
    if (EFI_ERROR(SetCacheEntry(&c.Standard[i], stored.Bytes, stored.Size, 0)) ||
        EFI_ERROR(SetCacheEntry(&c.Manufacturing[i], stored.Bytes, stored.Size, 0))) {
      // Defaults are never left partly loaded: the copies go and the caller sees why.
      ReleaseCacheArray(&c.Standard, count);
      ReleaseCacheArray(&c.Manufacturing, count);
      c.DefaultCount = 0;
      return EFI_OUT_OF_RESOURCES;
    }
    // Swapping hands the buffer to engineSetup, which outlives the loop, and leaves null in
    // stored, so its destructor does not free bytes that the password step still needs.
    if (i == kEngineSetupIndex) std::swap(engineSetup.Bytes, stored.Bytes), engineSetup.Size = stored.Size;
  }

  NameValueStores stores;
  // When the name/value stores cannot be read, the controls' defaults are still applied, with null
  // in their place.
  const NameValueStores *read = EFI_ERROR(stores.Read()) ? nullptr : &stores;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 p = 0; p < pages; ++p) {
    const SetupPage *page = PageAt(gForms.Tables, p);
    if (page == nullptr || page->HiiHandle == 0) continue;
    ApplyPageControlDefaults(page, 0xFFFFFFFF, read);
  }

  // A default copy that could not take its store's values is not used stale: the load fails.
  EFI_STATUS status = ApplyDefaultStore(u"StdDefaults", c.Standard, count);
  // The manufacturing store is applied even if the standard one failed, but the standard copy's
  // error is the one returned.
  const EFI_STATUS manufacturing = ApplyDefaultStore(u"MfgDefaults", c.Manufacturing, count);
  if (!EFI_ERROR(status)) status = manufacturing;
  if (EFI_ERROR(status)) {
    ReleaseCacheArray(&c.Standard, count);
    ReleaseCacheArray(&c.Manufacturing, count);
    c.DefaultCount = 0;
    return status;
  }

  // Controls and stores alike leave the passwords as they are stored.
  if (kEngineSetupIndex < count) {
    // This comes last because the page controls may have written into the password fields. If the
    // variable is not stored, the fields end up as zeros.
    KeepStoredPasswords(&c.Standard[kEngineSetupIndex], engineSetup.Bytes, engineSetup.Size);
    KeepStoredPasswords(&c.Manufacturing[kEngineSetupIndex], engineSetup.Bytes, engineSetup.Size);
  }
  return EFI_SUCCESS;
}

EFI_STATUS LoadDefaults() {
  const EFI_STATUS status = LoadDefaultCopies();
  VariableCacheState &c = gVariableCache;
  if (c.Standard == nullptr || c.Manufacturing == nullptr) return status;
  const UINTN count = c.DefaultCount;
  // The copies hold the stored orders at this point, which are current settings and not defaults.
  // Only Standard is refilled below; the Manufacturing entries stay empty.
  for (UINT32 index : {kBootOrderIndex, kLegacyDevOrderIndex, kDriverOrderIndex}) {
    if (index >= count) continue;
    ClearCacheEntry(&c.Standard[index]);
    ClearCacheEntry(&c.Manufacturing[index]);
  }

  StoredValue language;
  ReadStored(kPlatformLangIndex, &language);
  // Records the platform language stored at load time; it becomes empty when none is stored.
  gDefaultStores.EntryLanguage.assign(language.Bytes, language.Bytes + language.Size);

  if (kBootOrderIndex < count) SetEntryFromVariable(&c.Standard[kBootOrderIndex], u"DefaultBootOrder", kDefaultBootOrderGuid);
  if (kDriverOrderIndex < count) {
    SetEntryFromVariable(&c.Standard[kDriverOrderIndex], u"DefaultDriverOrder", kDefaultDriverOrderGuid);
  }
  if (kLegacyDevOrderIndex < count) {
    UINTN size = 0;
    auto *order = static_cast<UINT8 *>(ReadVariableAlloc(u"DefaultLegacyDevOrder", &kDefaultLegacyDevOrderGuid, nullptr, &size));
    if (order != nullptr && size > 0) {
      UINT8 *converted = ConvertDefaultLegacyDevOrder(order, size);
      // If the conversion gives null, the entry stays empty as cleared above, and the returned
      // status does not show it.
      if (converted != nullptr) SetCacheEntry(&c.Standard[kLegacyDevOrderIndex], converted, size, 0);
      FreeAndClear(&converted);
    }
    FreeAndClear(&order);
  }
  // The hook runs after the order entries are settled, so it sees the finished copies.
  RunCacheHook(HookId::HOOK_DEFAULTS_READY);
  return status;
}

BOOLEAN IsUsbDeviceHandle(EFI_HANDLE Handle) {
  VOID *path = nullptr;
  if (gBS == nullptr ||
      EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &path))) {
    return FALSE;
  }
  DevicePathCursor cursor(static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path), kDevicePathSizeLimit);
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    // In the UEFI device path format these messaging subtypes are USB, USB class and USB WWID. One
    // such node anywhere in the path is enough, so a disk behind a USB port counts as USB.
    if (node->Type == MESSAGING_DEVICE_PATH && (node->SubType == 5 || node->SubType == 15 || node->SubType == 16)) {
      return TRUE;
    }
  }
  return FALSE;
}

// Puts the groups of the default order into the sequence of the current LegacyDevOrder. A group is
// a 4-byte type, a 2-byte length that counts itself, and the entries, so it spans length + 4
// bytes. If the current order has type 3 (8 bytes) then type 1 (10 bytes) and the default has them
// the other way round, the default's type 3 group goes to offset 0 and its type 1 group to 8,
// filling all 18 bytes. The caller frees the result, which is Size bytes long.
UINT8 *ConvertDefaultLegacyDevOrder(const UINT8 *DefaultOrder, UINTN Size) {
  if (DefaultOrder == nullptr || Size == 0 || gBS == nullptr) return nullptr;
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_LEGACY_BIOS_PROTOCOL_GUID), nullptr, &interface))) {
    return nullptr;
  }
  auto *legacy = static_cast<EFI_LEGACY_BIOS_PROTOCOL *>(interface);
  UINT16 hddCount = 0, bbsCount = 0;
  HDD_INFO *hdd = nullptr;
  BBS_TABLE *bbs = nullptr;
  if (EFI_ERROR(legacy->GetBbsInfo(legacy, &hddCount, &hdd, &bbsCount, &bbs)) || bbs == nullptr) return nullptr;
  UINTN currentSize = 0;
  auto *current = static_cast<UINT8 *>(ReadVariableAlloc(u"LegacyDevOrder", &kLegacyDevOrderGuid, nullptr, &currentSize));
  // Both orders are walked with the same Size as their bound, so a current order of another length
  // cannot be used.
  if (current == nullptr || currentSize != Size) {
    FreeAndClear(&current);
    return nullptr;
  }
  auto firstIsUsb = [&](const UINT8 *group, UINTN room) {
    // Eight bytes cover the type, the length and one 2-byte entry, whose low byte is the index
    // into the BBS table.
    if (room < 8) return false;
    const UINT8 slot = group[6];
    if (slot >= bbsCount) return false;
    UINT64 handle;
    // Offset 61 is not aligned for a 64-bit read, hence the byte copy.
    std::memcpy(&handle, reinterpret_cast<const UINT8 *>(&bbs[slot]) + 61, sizeof(handle));
    return IsUsbDeviceHandle((EFI_HANDLE)(UINTN)handle) == TRUE;
  };
  auto *result = static_cast<UINT8 *>(AllocateZeroPool(Size));
  UINTN written = 0;
  bool failed = result == nullptr;
  for (UINTN at = 0; !failed && at + 6 <= Size;) {
    UINT32 type;
    UINT16 length;
    std::memcpy(&type, current + at, 4);
    std::memcpy(&length, current + at + 4, 2);
    // A bad length in the current order just ends the walk, and the groups copied so far are
    // judged by the size check at the end. A bad length in the default order gives null, because
    // that order could not serve as the fallback either.
    if (length == 0 || length >= Size) break;
    for (UINTN d = 0; d + 6 <= Size;) {
      UINT32 defaultType;
      UINT16 defaultLength;
      std::memcpy(&defaultType, DefaultOrder + d, 4);
      std::memcpy(&defaultLength, DefaultOrder + d + 4, 2);
      if (defaultLength == 0 || defaultLength >= Size) {
        failed = true;
        break;
      }
      const UINTN groupBytes = (UINTN)defaultLength + 4;
      // The type alone does not identify a type 2 group: USB and other devices can have separate
      // ones, so the first entries must agree on that too.
      const bool sameKind = defaultType == type &&
                            (type != 2 || firstIsUsb(current + at, Size - at) == firstIsUsb(DefaultOrder + d, Size - d));
      if (sameKind) {
        if (groupBytes <= Size - d && groupBytes <= Size - written) {
          std::memcpy(result + written, DefaultOrder + d, groupBytes);
          written += groupBytes;
        }
        break;
      }
      d += groupBytes;
    }
    at += (UINTN)length + 4;
  }
  FreeAndClear(&current);
  if (failed) {
    FreeAndClear(&result);
    return nullptr;
  }
  // A current group without a default counterpart: the whole default order is used as it is.
  if (written != Size) std::memcpy(result, DefaultOrder, Size);
  return result;
}

// Gives the live array, still owned by the cache. It is null before a load, and a new load
// releases it, so the pointer must not be kept across one.
VariableCacheEntry *StandardDefaultCopy() { return gVariableCache.Standard; }

// Takes over the stored bytes alone, without control defaults or default stores. A variable that
// is no longer stored empties both entries and still succeeds; a failure in one copy does not keep
// the other from being updated.
EFI_STATUS RereadDefaultCopies(UINTN VariableIndex) {
  VariableCacheState &c = gVariableCache;
  if (c.Standard == nullptr || c.Manufacturing == nullptr || VariableIndex >= c.DefaultCount) return EFI_NOT_READY;
  StoredValue stored;
  ReadStored((UINT32)VariableIndex, &stored);
  EFI_STATUS result = EFI_SUCCESS;
  for (VariableCacheEntry *entry : {&c.Standard[VariableIndex], &c.Manufacturing[VariableIndex]}) {
    const EFI_STATUS status = stored.Size == 0 ? EFI_SUCCESS : SetCacheEntry(entry, stored.Bytes, stored.Size, 0);
    // A copy that cannot take the new bytes is emptied rather than left stale.
    if (stored.Size == 0 || EFI_ERROR(status)) ClearCacheEntry(entry);
    if (EFI_ERROR(status)) result = status;
  }
  return result;
}

}  // namespace vexo
