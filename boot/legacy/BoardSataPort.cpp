// The board port or slot of a disk, from its controller's PCI location and id, the Disk Info
// channel and the board's straps.
#include <uefi/DiskInfo.h>
#include <uefi/PciIo.h>

#include <algorithm>

#include "boot/legacy/BoardSataWiring.h"
#include "boot/legacy/DriveNames.h"
#include "boot/legacy/LegacyBiosAccess.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

constexpr UINT8 kIdeHighFunction = 5;
constexpr UINT16 kIdeLastPort = 5;

// The bus is read in aligned dwords, so the wanted byte is shifted down. For 0xFED81676 the read
// is at 0xFED81674 and the shift is 16 bits.
bool StrapActive(UINT64 Address) {
  const UINT8 value = (UINT8)(MmioRead32(Address & ~3ull) >> (8 * (Address & 3)));
  return (value & kStrapActiveMask) == 0;
}

UINT16 ByChannel(const std::array<UINT16, 8> &Table, UINT32 Channel) {
  return Channel < Table.size() ? Table[Channel] : kBoardPortUnknown;
}

// The PCI id dword of the controller that holds the disk's path.
BOOLEAN ReadControllerId(const EFI_DEVICE_PATH_PROTOCOL *DiskPath, UINT32 *Id) {
  // LocateDevicePath moves the pointer it is given along the path, so it works on a copy, which
  // must outlive the call.
  std::vector<UINT8> copy = DuplicateDevicePath(DiskPath);
  if (copy.empty()) return FALSE;
  auto *remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(copy.data());
  EFI_HANDLE controller = nullptr;
  if (EFI_ERROR(gBS->LocateDevicePath(const_cast<EFI_GUID *>(&EFI_PCI_IO_PROTOCOL_GUID), &remaining, &controller))) {
    return FALSE;
  }
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(controller, const_cast<EFI_GUID *>(&EFI_PCI_IO_PROTOCOL_GUID), &interface))) {
    return FALSE;
  }
  auto *pciIo = static_cast<EFI_PCI_IO_PROTOCOL *>(interface);
  if (pciIo->Pci.Read == nullptr) return FALSE;
  return EFI_ERROR(pciIo->Pci.Read(pciIo, EfiPciIoWidthUint32, 0, 1, Id)) ? FALSE : TRUE;
}

}  // namespace

UINT16 GetBoardSataPort(EFI_HANDLE Disk) {
  const EFI_DEVICE_PATH_PROTOCOL *path = HandleDevicePath(Disk);
  const EFI_DEVICE_PATH_PROTOCOL *pci = FindLastDevicePathNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP);
  const EFI_DEVICE_PATH_PROTOCOL *messaging = nullptr;
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    // The last messaging node wins, as it is the one nearest the disk.
    if (node->Type == MESSAGING_DEVICE_PATH) messaging = node;
  }
  // The length check covers the reads of bytes 4 and 5 of the PCI node, its function and device
  // numbers.
  if (pci == nullptr || messaging == nullptr || pci->Length[0] < sizeof(PCI_DEVICE_PATH)) return kBoardPortUnknown;
  const UINT8 function = reinterpret_cast<const UINT8 *>(pci)[4];
  const UINT8 device = reinterpret_cast<const UINT8 *>(pci)[5];

  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Disk, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), &interface))) {
    return kBoardPortUnknown;
  }
  auto *diskInfo = static_cast<EFI_DISK_INFO_PROTOCOL *>(interface);
  UINT32 channel = 0, ideDevice = 0;
  if (diskInfo->WhichIde == nullptr || EFI_ERROR(diskInfo->WhichIde(diskInfo, &channel, &ideDevice))) {
    return kBoardPortUnknown;
  }
  if (messaging->SubType == MSG_NVME_NAMESPACE_DP) return kBoardPortUnknown;
  if (messaging->SubType == MSG_ATAPI_DP) {
    // Two channels per device position, with function 5 holding the upper ports: function 5,
    // channel 1, device 0 gives 1 + 0 + 4 = 5. Device 1 there would give 7, past the last port,
    // and is unknown. The 64-bit sum keeps large values from wrapping into the valid range.
    const UINT64 port = (UINT64)channel + 2ull * ideDevice + (function == kIdeHighFunction ? 4 : 0);
    return port > kIdeLastPort ? kBoardPortUnknown : (UINT16)port;
  }

  UINT32 id = 0;
  if (!ReadControllerId(path, &id)) return kBoardPortUnknown;
  const bool chipsetSata = std::find(kChipsetSataIds.begin(), kChipsetSataIds.end(), id) != kChipsetSataIds.end();
  // The table maps channel to board port, so channel 2 is port 4.
  if (device == 0 && function == 1 && chipsetSata) return ByChannel(kChipsetSataPorts, channel);

  // The id dword has the vendor in its low half and the device in its high half: 0x79011022 yields
  // 0x7901.
  const bool ahciId = std::find(kAhciDeviceIds.begin(), kAhciDeviceIds.end(), (UINT16)(id >> 16)) != kAhciDeviceIds.end();
  for (const M2ControllerKind &kind : kM2ControllerKinds) {
    if (kind.Device != device || kind.Function != function || (kind.NeedsAhciId && !ahciId)) continue;
    // The M.2 slot needs the controller's strap, the slot's strap and the right channel together.
    // For device 0x11, channel 1 is M.2 when both straps are active, and otherwise port 5 from
    // kAhciPorts.
    if (StrapActive(kind.Strap) && channel == kind.M2Channel && StrapActive(kStrapM2Slot)) return kBoardPortM2;
    return ByChannel(kAhciPorts, channel);
  }
  return kBoardPortUnknown;
}

}  // namespace vexo
