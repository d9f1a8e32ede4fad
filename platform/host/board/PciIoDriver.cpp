// The PCI bus driver's side: every function of the PCI model gets PCI I/O (configuration
// access and its location) on a handle with its device path, PciRoot(0)/Pci(d,f) on bus 0 and
// the bridge's node before it on a bridge's secondary bus.
#include <cstring>

#include "Platform.h"
#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

using PciFunction = BoardHardware::PciFunction;

// The cast holds only while the protocol is the first member of PciFunction, at offset zero.
PciFunction *From(EFI_PCI_IO_PROTOCOL *This) { return reinterpret_cast<PciFunction *>(This); }

EFI_STATUS ConfigAccess(EFI_PCI_IO_PROTOCOL *This, EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 Offset, UINTN Count,
                        VOID *Buffer, bool write) {
  // The UEFI width values above Uint32 are the 64-bit, FIFO and fill forms, and all of them are
  // refused here.
  if (This == nullptr || Buffer == nullptr || Width > EfiPciIoWidthUint32) return EFI_INVALID_PARAMETER;
  PciFunction *f = From(This);
  const UINTN bytes = (UINTN)1 << Width;
  // Offset is tested first so the subtraction cannot wrap, and dividing avoids overflow from a
  // huge Count. At offset 0xFFC one dword fits, (0x1000 - 0xFFC) / 4 = 1, and a Count of 2 is
  // refused.
  if (Offset >= 0x1000 || Count > (0x1000 - Offset) / bytes) return EFI_UNSUPPORTED;
  auto *data = static_cast<UINT8 *>(Buffer);
  for (UINTN i = 0; i < Count; ++i, data += bytes) {
    const UINT64 at = (UINT64)f->bdf << 12 | (Offset + i * bytes);
    // Cleared first because a narrow copy fills only the low bytes.
    UINT64 value = 0;
    if (write) {
      std::memcpy(&value, data, bytes);
      f->owner->pci.Write(at, (BOARD_BUS_WIDTH)bytes, value);
    } else {
      value = f->owner->pci.Read(at, (BOARD_BUS_WIDTH)bytes);
      std::memcpy(data, &value, bytes);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ConfigRead(EFI_PCI_IO_PROTOCOL *This, EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 Offset, UINTN Count,
                             VOID *Buffer) {
  return ConfigAccess(This, Width, Offset, Count, Buffer, false);
}

EFI_STATUS EFIAPI ConfigWrite(EFI_PCI_IO_PROTOCOL *This, EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 Offset, UINTN Count,
                              VOID *Buffer) {
  return ConfigAccess(This, Width, Offset, Count, Buffer, true);
}

EFI_STATUS EFIAPI GetLocation(EFI_PCI_IO_PROTOCOL *This, UINTN *Segment, UINTN *Bus, UINTN *Device, UINTN *Function) {
  if (This == nullptr || Segment == nullptr || Bus == nullptr || Device == nullptr || Function == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Unpacks what Bdf() packed: 0xC3 is bus 0, device 0x18, function 3.
  const UINT32 bdf = From(This)->bdf;
  *Segment = 0;
  *Bus = bdf >> 8;
  *Device = (bdf >> 3) & 0x1F;
  *Function = bdf & 7;
  return EFI_SUCCESS;
}

void AppendPci(std::vector<UINT8> &path, UINT32 bdf) {
  // A PCI node is six bytes long, with its length in little-endian order and the function stored
  // before the device.
  const UINT8 node[] = {HARDWARE_DEVICE_PATH, HW_PCI_DP, 6, 0, (UINT8)(bdf & 7), (UINT8)((bdf >> 3) & 0x1F)};
  path.insert(path.end(), node, node + sizeof(node));
}

// PciRoot(0), the bus-0 bridge whose secondary bus holds the function, the function, End.
std::vector<UINT8> FunctionPath(PciConfigSpace &pci, UINT32 bdf) {
  // The last eight bytes are the ACPI _HID, PNP0A03 in compressed EISA form, and a _UID of 0.
  std::vector<UINT8> path = {ACPI_DEVICE_PATH, ACPI_DP, 12, 0, 0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0};
  const UINT8 bus = (UINT8)(bdf >> 8);
  if (bus != 0) {
    for (UINT32 bridge : pci.Functions()) {
      // Class word 0x0604 marks a PCI-to-PCI bridge, and the byte at 0x19 read next is its
      // secondary bus number. Only bridges on bus 0 are searched, so the path gets at most one
      // bridge node; with no match the function follows the root directly.
      if ((bridge >> 8) != 0 || pci.Read((UINT64)bridge << 12 | 0x0A, BoardBusWidth16) != 0x0604) continue;
      if (pci.Read((UINT64)bridge << 12 | 0x19, BoardBusWidth8) != bus) continue;
      AppendPci(path, bridge);
      break;
    }
  }
  AppendPci(path, bdf);
  const UINT8 end[] = {END_DEVICE_PATH_TYPE, 0xFF, 4, 0};
  path.insert(path.end(), end, end + sizeof(end));
  return path;
}

}  // namespace

EFI_STATUS InstallPciFunctions(BoardHardware &board) {
  for (UINT32 bdf : board.pci.Functions()) {
    // Each function has its own heap object, so the protocol and path addresses given to the boot
    // services stay valid as the vector grows.
    auto function = std::make_unique<PciFunction>();
    function->protocol = {};
    function->protocol.Pci = {ConfigRead, ConfigWrite};
    function->protocol.GetLocation = GetLocation;
    function->owner = &board;
    function->bdf = bdf;
    // The path must be complete before its data pointer is installed, since a later insert could
    // move the bytes.
    function->path = FunctionPath(board.pci, bdf);
    EFI_HANDLE handle = nullptr;
    EFI_STATUS status = board.platform.BootServices()->InstallMultipleProtocolInterfaces(
        &handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), function->path.data(),
        const_cast<EFI_GUID *>(&EFI_PCI_IO_PROTOCOL_GUID), &function->protocol, nullptr);
    // Functions published in earlier rounds stay installed when a later one fails.
    if (EFI_ERROR(status)) return status;
    // The board takes ownership only once the installation has succeeded.
    board.pciFunctions.push_back(std::move(function));
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::host
