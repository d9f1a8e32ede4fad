/*
 * Forwards port, memory-mapped, CPUID, MSR and time-stamp accesses to one protocol instance held
 * in gBoardBus. LocateBoardBus fills that pointer and has to succeed before the accessors reach
 * hardware. Each accessor tests the pointer on its own, so calls made earlier do not crash, but
 * they report no error either.
 */
#include "engine/core/BoardBusAccess.h"

#include "engine/core/EngineGlobals.h"

namespace vexo {
namespace {

// A result of 0 may be a real register value or a missing bus; callers cannot tell the two apart.
UINT64 IoRead(UINT16 port, BOARD_BUS_WIDTH width) {
  BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus;
  return bus ? bus->IoRead(bus, port, width) : 0;
}

VOID IoWrite(UINT16 port, BOARD_BUS_WIDTH width, UINT64 value) {
  if (BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus) bus->IoWrite(bus, port, width, value);
}

}  // namespace

BoardBusState gBoardBus;

VOID ResetBoardBusState() { gBoardBus = {}; }

EFI_STATUS LocateBoardBus() {
  // Without boot services the function leaves before touching gBoardBus, so an earlier pointer
  // stays in place.
  if (gBS == nullptr) return EFI_NOT_READY;
  VOID *interface = nullptr;
  EFI_STATUS status =
      gBS->LocateProtocol(const_cast<EFI_GUID *>(&VEXO_BOARD_BUS_PROTOCOL_GUID), nullptr, &interface);
  // A failed lookup drops any pointer found before, which turns the accessors back into no-ops.
  gBoardBus.Bus = EFI_ERROR(status) ? nullptr : static_cast<BOARD_BUS_PROTOCOL *>(interface);
  return status;
}

UINT8 IoRead8(UINT16 Port) { return (UINT8)IoRead(Port, BoardBusWidth8); }
UINT16 IoRead16(UINT16 Port) { return (UINT16)IoRead(Port, BoardBusWidth16); }
UINT32 IoRead32(UINT16 Port) { return (UINT32)IoRead(Port, BoardBusWidth32); }
VOID IoWrite8(UINT16 Port, UINT8 Value) { IoWrite(Port, BoardBusWidth8, Value); }
VOID IoWrite16(UINT16 Port, UINT16 Value) { IoWrite(Port, BoardBusWidth16, Value); }
VOID IoWrite32(UINT16 Port, UINT32 Value) { IoWrite(Port, BoardBusWidth32, Value); }

UINT8 MmioRead8(UINT64 Address) {
  BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus;
  return bus ? (UINT8)bus->MmioRead(bus, Address, BoardBusWidth8) : 0;
}

UINT32 MmioRead32(UINT64 Address) {
  BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus;
  return bus ? (UINT32)bus->MmioRead(bus, Address, BoardBusWidth32) : 0;
}

VOID MmioWrite32(UINT64 Address, UINT32 Value) {
  if (BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus) bus->MmioWrite(bus, Address, BoardBusWidth32, Value);
}

VOID AsmCpuidEx(UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx) {
  // The zeros are what the caller gets without a bus; each output pointer may be null when that
  // register is not wanted.
  UINT32 a = 0, b = 0, c = 0, d = 0;
  if (BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus) bus->Cpuid(bus, Leaf, SubLeaf, &a, &b, &c, &d);
  if (Eax) *Eax = a;
  if (Ebx) *Ebx = b;
  if (Ecx) *Ecx = c;
  if (Edx) *Edx = d;
}

VOID AsmCpuid(UINT32 Leaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx) {
  // Leaves that have subleaves, such as 4 or 7, report only subleaf 0 this way.
  AsmCpuidEx(Leaf, 0, Eax, Ebx, Ecx, Edx);
}

UINT64 AsmReadMsr(UINT32 Index) {
  BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus;
  return bus ? bus->ReadMsr(bus, Index) : 0;
}

VOID AsmWriteMsr(UINT32 Index, UINT64 Value) {
  if (BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus) bus->WriteMsr(bus, Index, Value);
}

// Without a bus the counter stays at 0, so a loop that waits for it to advance would not end.
UINT64 ReadTsc() {
  BOARD_BUS_PROTOCOL *bus = gBoardBus.Bus;
  return bus ? bus->ReadTsc(bus) : 0;
}

}  // namespace vexo
