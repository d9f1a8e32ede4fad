// What the board readouts keep between calls: the setup-variable access and memory-profile
// protocols located at setup start, the overclock bytes last set or seen, the DRAM channel
// flags and the storage-port list. ResetBoardInfoState() forgets them (ResetDriverState).
#pragma once

#include <uefi/MemoryProfile.h>
#include <uefi/Uefi.h>

#include "boot/events/SetupVariableAccess.h"

namespace vexo::pages {

struct StoragePortRecord;

struct BoardInfoState {
  SetupVariableAccessProtocol *Access = nullptr;
  MEMORY_PROFILE_PROTOCOL *MemoryProfile = nullptr;
  UINT8 TuningOcBytes[2] = {0xFF, 0xFF};  // overclock-store bytes 13 and 8
  UINT8 ChannelAPresent = 0;
  UINT8 ChannelBPresent = 0;
  StoragePortRecord *StoragePortList = nullptr;  // seven records in one pool block
};
extern BoardInfoState gBoardInfo;
VOID ResetBoardInfoState();

// The working copy of a setup variable through the access protocol (located on first need);
// nullptr when the protocol or the variable is missing. Size gets the copy's size.
UINT8 *FindBoardVariable(const CHAR16 *Name, const EFI_GUID &Guid, UINT64 *Size);

// The "Setup" working copy when it holds at least MinSize bytes.
UINT8 *FindSetupCopy(UINTN MinSize);

// A protocol by GUID, or nullptr.
VOID *LocateBoardProtocol(const EFI_GUID &Guid);

}  // namespace vexo::pages
