// Key#### hot-key options: the table of keys that boot one Boot#### option directly.
#pragma once

#include <uefi/KeyCode.h>

#include <span>
#include <vector>

// The record layout is shared with the boot screen's key poll.
#include "boot/flow/HotKeyRecord.h"

namespace vexo {

inline constexpr UINTN kKeyNameBytes = 16;  // "Key####" and its terminator

struct HotKeyState {
  std::vector<HotKeyRecord> Records;
};
extern HotKeyState gHotKeys;
VOID ResetHotKeyState();

// The parts of a Key#### variable this system reads.
struct KeyOptionData {
  UINT32 KeyData = 0;
  UINT32 BootOptionCrc = 0;
  UINT16 BootOption = 0;
  UINT32 KeyCount = 0;
  EFI_INPUT_KEY Key{};  // the one key, when KeyCount is 1
};

// Parses Key#### data in the UEFI layout (the keys directly behind BootOption), bounded by
// Size. EFI_INVALID_PARAMETER when the head or the keys it announces do not fit; EFI_UNSUPPORTED
// for a combination of two or three keys, which a single key press can never match.
EFI_STATUS ParseKeyOption(const VOID *Data, UINTN Size, KeyOptionData *Out);

// The shift state a Key#### KeyData asks for: the valid bit and both keys of each modifier.
UINT32 KeyDataToShiftState(UINT32 KeyData);

// Sets bit 0 of "BootOptionSupport" and rebuilds the table from every Key#### variable.
VOID LoadKeyOptions();
// Reads one Key#### variable and appends its record when it is valid and its boot option's
// CRC still matches.
VOID ReadKeyOption(const CHAR16 *Name);

// The table as the boot screen's key poll reads it.
std::span<const HotKeyRecord> HotKeyRecords();

// The first record whose key equals Key and whose shift state Key's matches; nullptr if none.
const HotKeyRecord *FindHotKey(const KeyRecord &Key);

}  // namespace vexo
