// PCI Root Bridge I/O protocol (UEFI 2.x, section 14.2): configuration, memory and I/O access
// below one root bridge. Pci.Read/Write take an address of the form
// bus << 24 | device << 16 | function << 8 | register (EFI_PCI_ADDRESS).
#pragma once

#include "Tables.h"

#include <cstddef>

// Lays out the function table of a PCI root bridge, through which any function below that bridge
// can be reached by address. For configuration space, EfiPciAddress builds the address that
// Pci.Read or Pci.Write takes, together with a width and an element count. The opaque slots keep
// SegmentNumber and the entries between at their binary offsets.
inline constexpr EFI_GUID EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID = {
    0x2f707ebb, 0x4a1a, 0x11d4, {0x9a, 0x38, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};

// The low two bits give the element size as 1 << (Width & 3): EfiPciWidthFifoUint32 is 6, 6 & 3 is
// 2, so 4 bytes. Fifo widths keep the device address fixed while the buffer advances; Fill widths
// repeat one buffer element over advancing addresses.
enum EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH {
  EfiPciWidthUint8 = 0,
  EfiPciWidthUint16,
  EfiPciWidthUint32,
  EfiPciWidthUint64,
  EfiPciWidthFifoUint8,
  EfiPciWidthFifoUint16,
  EfiPciWidthFifoUint32,
  EfiPciWidthFifoUint64,
  EfiPciWidthFillUint8,
  EfiPciWidthFillUint16,
  EfiPciWidthFillUint32,
  EfiPciWidthFillUint64,
  // A bound for range checks, not a width to pass.
  EfiPciWidthMaximum
};

// Bus 1, device 2, function 3, register 0x10 gives 0x01020310. Each part is widened before its
// shift, so a bus of 0x80 or more can't run into the sign bit of an int. An 8-bit Register reaches
// the first 256 bytes of configuration space only.
constexpr UINT64 EfiPciAddress(UINT8 Bus, UINT8 Device, UINT8 Function, UINT8 Register) {
  return (UINT64)Bus << 24 | (UINT64)Device << 16 | (UINT64)Function << 8 | Register;
}

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL;

// Reads Address until the value ANDed with Mask equals Value or Delay, in 100 ns units, runs out;
// Result receives the last value read.
typedef EFI_STATUS(EFIAPI *EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_POLL_IO_MEM)(
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width, UINT64 Address, UINT64 Mask,
    UINT64 Value, UINT64 Delay, UINT64 *Result);
typedef EFI_STATUS(EFIAPI *EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM)(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This,
                                                                   EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                                                                   UINT64 Address, UINTN Count, VOID *Buffer);

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM Read;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM Write;
};

// The DMA, attribute and resource routines are kept as opaque pointers: nothing here calls them.
typedef VOID *EFI_PCI_ROOT_BRIDGE_IO_OPAQUE;

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
  EFI_HANDLE ParentHandle;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_POLL_IO_MEM PollMem;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_POLL_IO_MEM PollIo;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Mem;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Io;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Pci;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE CopyMem;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE Map;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE Unmap;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE AllocateBuffer;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE FreeBuffer;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE Flush;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE GetAttributes;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE SetAttributes;
  EFI_PCI_ROOT_BRIDGE_IO_OPAQUE Configuration;
  UINT32 SegmentNumber;
};
static_assert(offsetof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, Pci) == 56);
static_assert(offsetof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, SegmentNumber) == 144);
