// The standard and manufacturing default copies of the variable cache: each starts as the
// stored value, takes the defaults the forms declare, then the firmware's default store; the
// default boot, driver and legacy orders join the standard copy. No default ever carries other
// passwords than the stored ones.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "boot/legacy/LegacyDevOrder.h"
#include "engine/cache/NvarStore.h"
#include "engine/cache/VariableCache.h"

namespace vexo {

inline constexpr EFI_GUID kDefaultStoresGuid = {
    0x4599d26f, 0x1a11, 0x49b8, {0xb9, 0x1f, 0x85, 0x87, 0x45, 0xcf, 0xf8, 0x24}};
inline constexpr EFI_GUID kDefaultBootOrderGuid = {
    0x45cf35f6, 0x0d6e, 0x4d04, {0x85, 0x6a, 0x03, 0x70, 0xa5, 0xb1, 0x6f, 0x53}};
inline constexpr EFI_GUID kDefaultDriverOrderGuid = {
    0xde788bed, 0xb6e2, 0x4290, {0xbd, 0xc8, 0x2a, 0xbb, 0x65, 0xd6, 0x21, 0x78}};
inline constexpr EFI_GUID kDefaultLegacyDevOrderGuid = {
    0x3c4ead08, 0x45ae, 0x4315, {0x8d, 0x15, 0xa6, 0x0e, 0xaa, 0x8c, 0xaf, 0x69}};

struct DefaultStoresState {
  std::vector<UINT8> EntryLanguage;  // the platform language read at setup entry
};
extern DefaultStoresState gDefaultStores;
VOID ResetDefaultStoresState();

// Builds both default copies, installs the default orders, keeps the language, runs
// HOOK_DEFAULTS_READY.
EFI_STATUS LoadDefaults();
EFI_STATUS LoadDefaultCopies();
EFI_STATUS ApplyDefaultStoreVariable(UINT32 Index, const NvarStore *Store, VariableCacheEntry *Entry);
// The default legacy groups in the group sequence of the current legacy order, or NULL.
UINT8 *ConvertDefaultLegacyDevOrder(const UINT8 *DefaultOrder, UINTN Size);
BOOLEAN IsUsbDeviceHandle(EFI_HANDLE Handle);

// The standard-default copy (NULL before LoadDefaults).
VariableCacheEntry *StandardDefaultCopy();
// Re-reads both default entries of one variable from its store.
EFI_STATUS RereadDefaultCopies(UINTN VariableIndex);

// Overwrites the password fields of an "OzrVynSetup" entry with the stored ones (zeros when
// nothing is stored).
VOID KeepStoredPasswords(VariableCacheEntry *Entry, const UINT8 *Stored, UINTN StoredSize);

}  // namespace vexo
