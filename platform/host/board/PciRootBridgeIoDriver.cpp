// The root bridge's configuration access over the board's PCI model (memory and I/O
// cycles are not routed here and are refused).
#include <cstring>

#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

BoardHardware *Owner(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This) {
  BoardHardware *board = BoardHardware::Current();
  // Comparing This with the current board's own member refuses a null pointer as well as a
  // protocol that belongs to another board.
  return board != nullptr && This == &board->rootBridge ? board : nullptr;
}

// EFI_PCI_ADDRESS to the window offset: the extended register in bits 63-32 when set.
UINT64 WindowOffset(UINT64 Address) {
  // Address 0x0000010C00180200 means device 0x18, function 2, extended register 0x10C, and becomes
  // window offset 0xC210C. With the upper half zero, the register is the low byte.
  const UINT64 reg = (Address >> 32) != 0 ? (Address >> 32) & 0xFFF : Address & 0xFF;
  const UINT64 bus = (Address >> 24) & 0xFF, device = (Address >> 16) & 0x1F, function = (Address >> 8) & 7;
  return bus << 20 | device << 15 | function << 12 | reg;
}

EFI_STATUS EFIAPI PciAccess(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                            UINT64 Address, UINTN Count, VOID *Buffer, bool write) {
  BoardHardware *board = Owner(This);
  // Unlike PCI I/O, 64-bit elements are accepted here; the FIFO and fill widths lie above that
  // value and are refused.
  if (board == nullptr || Buffer == nullptr || Width > EfiPciWidthUint64) return EFI_INVALID_PARAMETER;
  const UINTN bytes = (UINTN)1 << Width;
  auto *data = static_cast<UINT8 *>(Buffer);
  UINT64 offset = WindowOffset(Address);
  for (UINTN i = 0; i < Count; ++i, offset += bytes, data += bytes) {
    // A 64-bit element is carried out as two 32-bit cycles, low half first. When aligned, each
    // half then reaches the PCI model as one whole dword write instead of a series of byte merges.
    const UINTN chunk = bytes > 4 ? 4 : bytes;
    for (UINTN part = 0; part < bytes; part += chunk) {
      const auto width = (BOARD_BUS_WIDTH)chunk;
      if (write) {
        // A chunk may be narrower than value, so the upper bytes have to start as zero.
        UINT64 value = 0;
        std::memcpy(&value, data + part, chunk);
        board->pci.Write(offset + part, width, value);
      } else {
        const UINT64 value = board->pci.Read(offset + part, width);
        std::memcpy(data + part, &value, chunk);
      }
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PciRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                          UINT64 Address, UINTN Count, VOID *Buffer) {
  return PciAccess(This, Width, Address, Count, Buffer, false);
}

EFI_STATUS EFIAPI PciWrite(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                           UINT64 Address, UINTN Count, VOID *Buffer) {
  return PciAccess(This, Width, Address, Count, Buffer, true);
}

// Takes the place of both reads and writes for memory and I/O, so those calls return an error and
// touch neither the buffer nor the board.
EFI_STATUS EFIAPI Refused(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH, UINT64, UINTN,
                          VOID *) {
  return EFI_UNSUPPORTED;
}

}  // namespace

EFI_STATUS InstallPciRootBridgeIo(BoardHardware &board) {
  // Clearing the structure first leaves every member not assigned below as zero.
  board.rootBridge = {};
  board.rootBridge.Mem = {Refused, Refused};
  board.rootBridge.Io = {Refused, Refused};
  board.rootBridge.Pci = {PciRead, PciWrite};
  // Owner() recognizes callers by this exact address, so the member itself must be published and
  // not a copy.
  return InstallOnNewHandle(board.platform, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID, &board.rootBridge);
}

}  // namespace vexo::host
