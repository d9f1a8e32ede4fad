/*
 * Keeps the table of hot keys that start a boot option directly. Loading first announces hot-key
 * support in a variable, then walks the variable names and hands each matching one to the reader,
 * which appends a record only if the stored checksum still fits the boot option. The table is one
 * global vector that lookups search from the front, so results handed out earlier do not survive a
 * reload.
 */
#include "boot/options/KeyOptions.h"

#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>

#include "boot/options/VariableNameWalk.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "boot/options/LoadOptionParser.h"

namespace vexo {
namespace {


}  // namespace

HotKeyState gHotKeys;

VOID ResetHotKeyState() { gHotKeys = {}; }

// Appends without looking for an existing record, so whoever rebuilds the table has to clear it
// first.
VOID ReadKeyOption(const CHAR16 *Name) {
  UINTN size = 0;
  UINT8 *data = static_cast<UINT8 *>(ReadVariableAlloc(Name, &EFI_GLOBAL_VARIABLE, nullptr, &size));
  if (data == nullptr) return;
  KeyOptionData key;
  const EFI_STATUS parsed = ParseKeyOption(data, size, &key);
  FreeAndClear(&data);
  if (EFI_ERROR(parsed)) return;

  const std::u16string bootName = OptionVariableName(u"Boot", key.BootOption);
  UINTN bootSize = 0;
  UINT8 *boot = static_cast<UINT8 *>(ReadVariableAlloc(bootName.c_str(), &EFI_GLOBAL_VARIABLE, nullptr, &bootSize));
  if (boot == nullptr) return;
  UINT32 crc = 0;
  // The checksum covers the complete Boot#### data, so a change to that option's description, path
  // or attributes also disables the hot key until its Key#### variable is updated.
  const EFI_STATUS crcStatus = bootSize == 0 ? EFI_NOT_FOUND : gBS->CalculateCrc32(boot, bootSize, &crc);
  FreeAndClear(&boot);
  if (EFI_ERROR(crcStatus) || crc == 0 || crc != key.BootOptionCrc) return;

  HotKeyRecord record{};
  record.ScanCode = key.Key.ScanCode;
  record.UnicodeChar = key.Key.UnicodeChar;
  record.ShiftState = KeyDataToShiftState(key.KeyData);
  record.BootOption = key.BootOption;
  record.BootOptionCrc = key.BootOptionCrc;
  gHotKeys.Records.push_back(record);
}

VOID LoadKeyOptions() {
  gHotKeys.Records.clear();
  UINT32 attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  UINT32 support = 0;
  UINTN size = sizeof(support);
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"BootOptionSupport"),
                                 const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), &attributes, &size, &support))) {
    // The failed read may have changed the attributes, so the defaults are set again before the
    // variable is created. After a successful read the variable's own attributes are kept, since
    // SetVariable rejects a rewrite under different ones.
    attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
    support = 0;
  }
  // Other support bits that were already stored are preserved.
  support |= EFI_BOOT_OPTION_SUPPORT_KEY;
  gRT->SetVariable(const_cast<CHAR16 *>(u"BootOptionSupport"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                   attributes, sizeof(support), &support);

  EFI_UNICODE_COLLATION_PROTOCOL *collation = nullptr;
  if (EFI_ERROR(LocateCollation(&collation))) return;
  WalkVariableNames([&](const CHAR16 *name, UINTN bytes) {
    if (bytes == kKeyNameBytes && NameMatches(collation, name, u"Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
      ReadKeyOption(name);
    }
  });
  gHotKeys.Records.shrink_to_fit();
}

// The span points into the vector and becomes invalid when the table is cleared or grows.
std::span<const HotKeyRecord> HotKeyRecords() { return gHotKeys.Records; }

// Scan code and character must both be equal; among several matches the one read first wins.
const HotKeyRecord *FindHotKey(const KeyRecord &Key) {
  for (const HotKeyRecord &record : gHotKeys.Records) {
    if (record.ScanCode == Key.ScanCode && record.UnicodeChar == Key.UnicodeChar &&
        MatchKeyShiftState(Key.KeyShiftState, record.ShiftState)) {
      return &record;
    }
  }
  return nullptr;
}

}  // namespace vexo
