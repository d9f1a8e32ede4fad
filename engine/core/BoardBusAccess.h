// The board's I/O ports, CPUID, MSRs and time-stamp counter, reached through the board-bus
// protocol located by the library constructors.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct BoardBusState {
  BOARD_BUS_PROTOCOL *Bus = nullptr;
};
extern BoardBusState gBoardBus;
VOID ResetBoardBusState();

// Locates the board bus; a missing bus leaves every accessor reading 0 and writing nothing.
EFI_STATUS LocateBoardBus();

UINT8 IoRead8(UINT16 Port);
UINT16 IoRead16(UINT16 Port);
UINT32 IoRead32(UINT16 Port);
VOID IoWrite8(UINT16 Port, UINT8 Value);
VOID IoWrite16(UINT16 Port, UINT16 Value);
VOID IoWrite32(UINT16 Port, UINT32 Value);
UINT8 MmioRead8(UINT64 Address);
UINT32 MmioRead32(UINT64 Address);
VOID MmioWrite32(UINT64 Address, UINT32 Value);
VOID AsmCpuid(UINT32 Leaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx);
VOID AsmCpuidEx(UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx);
UINT64 AsmReadMsr(UINT32 Index);
VOID AsmWriteMsr(UINT32 Index, UINT64 Value);
UINT64 ReadTsc();

}  // namespace vexo
