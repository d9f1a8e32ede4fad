// PCI I/O protocol (UEFI 2.x, section 14.4): configuration-space access and the location of
// one PCI function. The memory, I/O, DMA and attribute routines are kept as opaque pointers.
#pragma once

#include "Tables.h"

#include <cstddef>

// Lays out the firmware's function table for one PCI function. The member order and sizes are a
// binary contract, so no slot may be added, dropped or moved. Configuration reads and writes and
// the location query carry full signatures; the other routine slots are untyped pointers that hold
// later members at their offsets.
inline constexpr EFI_GUID EFI_PCI_IO_PROTOCOL_GUID = {
    0x4cf5b200, 0x68b8, 0x4ca5, {0x9e, 0xec, 0xb2, 0x3e, 0x3f, 0x50, 0x02, 0x9a}};

enum EFI_PCI_IO_PROTOCOL_WIDTH {
  EfiPciIoWidthUint8 = 0,
  EfiPciIoWidthUint16,
  EfiPciIoWidthUint32,
  EfiPciIoWidthUint64,
};

struct EFI_PCI_IO_PROTOCOL;

// An opaque slot can't be called as it stands; giving it a proper signature keeps the layout,
// since both are 8-byte pointers.
typedef VOID *EFI_PCI_IO_OPAQUE;
// Count is in elements of Width, not bytes: EfiPciIoWidthUint32 with Count 4 moves 16 bytes from
// Offset, and Buffer must hold them.
typedef EFI_STATUS(EFIAPI *EFI_PCI_IO_PROTOCOL_CONFIG)(EFI_PCI_IO_PROTOCOL *This, EFI_PCI_IO_PROTOCOL_WIDTH Width,
                                                       UINT32 Offset, UINTN Count, VOID *Buffer);
typedef EFI_STATUS(EFIAPI *EFI_PCI_IO_PROTOCOL_GET_LOCATION)(EFI_PCI_IO_PROTOCOL *This, UINTN *SegmentNumber,
                                                             UINTN *BusNumber, UINTN *DeviceNumber,
                                                             UINTN *FunctionNumber);

struct EFI_PCI_IO_PROTOCOL_ACCESS {
  EFI_PCI_IO_OPAQUE Read;
  EFI_PCI_IO_OPAQUE Write;
};

struct EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS {
  EFI_PCI_IO_PROTOCOL_CONFIG Read;
  EFI_PCI_IO_PROTOCOL_CONFIG Write;
};

struct EFI_PCI_IO_PROTOCOL {
  EFI_PCI_IO_OPAQUE PollMem;
  EFI_PCI_IO_OPAQUE PollIo;
  EFI_PCI_IO_PROTOCOL_ACCESS Mem;
  EFI_PCI_IO_PROTOCOL_ACCESS Io;
  EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS Pci;
  EFI_PCI_IO_OPAQUE CopyMem;
  EFI_PCI_IO_OPAQUE Map;
  EFI_PCI_IO_OPAQUE Unmap;
  EFI_PCI_IO_OPAQUE AllocateBuffer;
  EFI_PCI_IO_OPAQUE FreeBuffer;
  EFI_PCI_IO_OPAQUE Flush;
  EFI_PCI_IO_PROTOCOL_GET_LOCATION GetLocation;
  EFI_PCI_IO_OPAQUE Attributes;
  EFI_PCI_IO_OPAQUE GetBarAttributes;
  EFI_PCI_IO_OPAQUE SetBarAttributes;
  UINT64 RomSize;
  VOID *RomImage;
};
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, Pci) == 48);
// Pci ends at 48 + 16 = 64, and the six opaque pointers after it bring GetLocation to 112.
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, GetLocation) == 112);
static_assert(sizeof(EFI_PCI_IO_PROTOCOL) == 160);
