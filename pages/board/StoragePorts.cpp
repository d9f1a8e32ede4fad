/*
 * Builds one text record per storage port and hands out pointers to those texts.
 * BuildStorageDeviceList first gives each record its label and "N/A", then walks the Disk Info
 * handles. ListDrive matches a drive's PCI node to the processor's or the chipset's controller,
 * turns its channel into a port index and overwrites that record with the drive's model and size.
 * The list lives in gBoardInfo.StoragePortList, so it must be built before GetStoragePortText is
 * called, and a rebuild invalidates texts handed out earlier.
 */
#include "pages/board/StoragePorts.h"

#include <uefi/ChipsetInfo.h>
#include <uefi/DiskInfo.h>
#include <uefi/PciIo.h>
#include <uefi/PciRootBridgeIo.h>

#include <algorithm>
#include <cstring>

#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "lib/DevicePathLib.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/BoardText.h"
#include "pages/board/PciWindow.h"
#include "pages/board/StorageTables.h"

namespace vexo::pages {
namespace {

// Offset of the secondary bus number in a PCI-to-PCI bridge's configuration header: the bus
// directly behind the bridge.
constexpr UINT8 kSecondaryBus = 0x19;
constexpr UINT8 kSubClassIde = 1;
constexpr UINTN kModelWord = 27;
constexpr UINTN kModelChars = 40;

// Next goes on to the following handle; Stop ends the whole walk, and ports not yet filled keep
// "N/A".
enum class Scan { Next, Stop };

UINT16 Word(const UINT16 *id, UINTN n) { return id[n]; }

template <class T>
bool Contains(const T &table, UINT32 value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

// Clearing the first character restarts the record, because AppendText adds at the terminator it
// finds. Index 0 is labelled SATA6G_1.
VOID WriteLabel(CHAR16 *text, UINTN index, bool m2Label) {
  text[0] = 0;
  if (m2Label) {
    AppendText(text, kStoragePortTextChars, u"%sM.2: %s", kLabelColor, kValueColor);
  } else {
    AppendText(text, kStoragePortTextChars, u"%sSATA6G_%d: %s", kLabelColor, index + 1, kValueColor);
  }
}

// The model of IDENTIFY words 27-46 (two characters a word, the first in the high byte),
// without its trailing blanks.
VOID ReadModel(const UINT16 *id, CHAR8 (&model)[kModelChars + 1]) {
  for (UINTN i = 0; i < kModelChars / 2; ++i) {
    // A word of 0x5341 gives 'S' then 'A'; copying the block as plain bytes would swap each pair
    // on this little-endian platform.
    const UINT16 w = Word(id, kModelWord + i);
    model[2 * i] = (CHAR8)(w >> 8);
    model[2 * i + 1] = (CHAR8)(w & 0xFF);
  }
  model[kModelChars] = 0;
  for (UINTN i = kModelChars; i > 0 && (model[i - 1] == ' ' || model[i - 1] == 0); --i) model[i - 1] = 0;
}

// Bit 10 of word 83 announces 48-bit addressing, with the sector count in words 100-103, lowest
// word first; other drives give a 32-bit count in words 60-61.
UINT64 DriveBytes(const UINT16 *id) {
  UINT64 sectors = 0;
  if (Word(id, 83) & (1u << 10)) {
    for (UINTN i = 0; i < 4; ++i) sectors |= (UINT64)Word(id, 100 + i) << (16 * i);
  } else {
    sectors = (UINT64)Word(id, 61) << 16 | Word(id, 60);
  }
  UINT64 sectorSize = 512;
  const UINT16 w106 = Word(id, 106);
  // Word 106 counts only when its top bits are 01, and bit 12 then says that words 117-118 hold
  // the sector length. That length is in 16-bit words, hence the doubling: 2048 becomes 4096
  // bytes.
  if ((w106 & 0xC000) == 0x4000 && (w106 & (1u << 12))) {
    sectorSize = ((UINT64)Word(id, 118) << 16 | Word(id, 117)) * 2;
  }
  // A product that would overflow is held at the largest value; the zero test keeps the division
  // valid.
  if (sectorSize != 0 && sectors > ~0ull / sectorSize) return ~0ull;
  return sectors * sectorSize;
}

VOID WritePortText(StoragePortRecord &port, UINTN index, const UINT16 *id) {
  CHAR8 model[kModelChars + 1];
  ReadModel(id, model);
  if (Word(id, 0) & 0x8000) {  // a packet (ATAPI) device keeps the SATA label, also on port 7
    WriteLabel(port.Text, index, false);
    AppendText(port.Text, kStoragePortTextChars, u"%a ATAPI", model);
    return;
  }
  const UINT64 bytes = DriveBytes(id);
  WriteLabel(port.Text, index, index == kM2PortIndex);
  // The single decimal is cut, not rounded: 500107862016 bytes show as 500.1GB.
  AppendText(port.Text, kStoragePortTextChars, u"%a (%ld.%ldGB)", model, bytes / 1000000000ull,
             (bytes % 1000000000ull) / 100000000ull);
}

// The mask leaves out model and stepping bits, so EAX 0x00800F82 becomes 0x800F00 and finds the
// second kind, provided the package type is 2 as well. The result points into the table itself,
// which CpuSataSubClass relies on when it compares addresses.
const CpuStorageKind *FindCpuKind() {
  UINT32 eax = 0, ebx = 0;
  AsmCpuid(0x80000001, &eax, &ebx, nullptr, nullptr);
  for (const CpuStorageKind &kind : kCpuStorageKinds) {
    if ((eax & kCpuKindMask) == kind.Signature && (ebx >> 28) == kPackageTypeWanted) return &kind;
  }
  return nullptr;
}

// A failed read gives 0xFF, which is not the IDE sub-class, so PortIndex then uses its channel
// tables.
UINT8 ReadPciByte(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *root, UINT64 address) {
  UINT8 value = 0xFF;
  if (root->Pci.Read == nullptr || EFI_ERROR(root->Pci.Read(root, EfiPciWidthUint8, address, 1, &value))) return 0xFF;
  return value;
}

UINT8 SecondaryBus(UINT32 configOffset) { return MmioRead8(kPciConfigWindow + configOffset + kSecondaryBus); }

// The sub-class of the chipset's SATA controller, or Stop when the chipset is not one the
// list knows.
Scan ChipsetSubClass(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *root, UINT8 *subClass) {
  auto *info = static_cast<CHIPSET_INFO_PROTOCOL *>(LocateBoardProtocol(CHIPSET_INFO_PROTOCOL_GUID));
  if (info == nullptr || info->Record == nullptr) return Scan::Stop;
  const UINT8 bridge = info->Record->BridgeNumber;
  // The bridge number must be checked before it indexes the table.
  if (bridge == 0xFF || bridge >= kGppBridgeTable.size()) return Scan::Stop;
  if (!Contains(kKnownChipsetIds, info->Record->ChipsetId)) return Scan::Stop;
  const UINT8 bus = SecondaryBus(kGppBridgeTable[bridge]);
  *subClass = ReadPciByte(root, (UINT64)bus << 24 | 0x10A);
  return Scan::Next;
}

UINT8 CpuSataSubClass(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *root, const CpuStorageKind &kind, const PCI_DEVICE_PATH &pci) {
  // Kinds are told apart by their place in kCpuStorageKinds, so reordering that table changes the
  // register read. The address packs bus, device, function and register into one byte each:
  // 0x0011000A is bus 0, device 0x11, function 0, register 0x0A, the sub-class.
  if (&kind == &kCpuStorageKinds[0]) return ReadPciByte(root, 0x0011000A);
  const UINT8 bus = MmioRead8(PciConfigAddress(0, pci.Device, pci.Function, kSecondaryBus));
  return ReadPciByte(root, (UINT64)bus << 24 | (&kind == &kCpuStorageKinds[1] ? 0x20A : 0x00A));
}

// Both bits of the mask must be clear for the strap to count as active.
bool StrapActive(UINT64 address) { return (MmioRead8(address) & kStrapInactiveBits) == 0; }

// The port index of the drive, or kStoragePortCount and above when it has no port.
UINT64 PortIndex(const CpuStorageKind &kind, bool behindChipset, UINT8 subClass, UINT8 function, UINT32 channel,
                 UINT32 device) {
  if (subClass == kSubClassIde) {
    UINT64 index = (UINT64)device + 2ull * channel;
    // In IDE mode the middle two positions trade places: channel 0 device 1 gives 1 and becomes 2,
    // while channel 1 device 0 gives 2 and becomes 1.
    if (index == 1 || index == 2) index = 3 - index;
    return function == 5 ? index + 4 : index;
  }
  if (behindChipset) return channel < kChipsetChannelPorts.size() ? kChipsetChannelPorts[channel] - 1u : ~0ull;
  // This must come before the table: channel 3 of the second kind is the M.2 port when both straps
  // are active, but index 5 (SATA6G_6) otherwise.
  if (StrapActive(kind.M2Strap) && StrapActive(kM2SlotStrap) && channel == kind.M2Channel) return kM2PortIndex;
  return channel < kCpuChannelPorts.size() ? kCpuChannelPorts[channel] - 1u : ~0ull;
}

// IDENTIFY data in a zero-filled block of at least 512 bytes; nullptr when the drive gives none.
UINT16 *ReadIdentify(EFI_DISK_INFO_PROTOCOL *disk) {
  if (disk->Identify == nullptr) return nullptr;
  UINT32 size = ATA_IDENTIFY_DATA_SIZE;
  VOID *data = AllocateZeroPool(size);
  if (data == nullptr) return nullptr;
  EFI_STATUS status = disk->Identify(disk, data, &size);
  if (status == EFI_BUFFER_TOO_SMALL) {
    FreeAndClear(&data);
    // The retry uses the size the drive reported but never less than 512 bytes, since the callers
    // read words up to 118 without a length. The caller frees the returned block.
    const UINT32 wanted = std::max<UINT32>(size, ATA_IDENTIFY_DATA_SIZE);
    size = wanted;
    if ((data = AllocateZeroPool(wanted)) == nullptr) return nullptr;
    status = disk->Identify(disk, data, &size);
  }
  if (EFI_ERROR(status)) {
    FreeAndClear(&data);
    return nullptr;
  }
  return static_cast<UINT16 *>(data);
}

Scan ListDrive(EFI_HANDLE handle, const CpuStorageKind &kind, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *root) {
  auto *path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(handle, EFI_DEVICE_PATH_PROTOCOL_GUID);
  auto *disk = ProtocolOf<EFI_DISK_INFO_PROTOCOL>(handle, EFI_DISK_INFO_PROTOCOL_GUID);
  if (path == nullptr || disk == nullptr) return Scan::Next;
  const auto *node =
      reinterpret_cast<const PCI_DEVICE_PATH *>(FindDevicePathNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP));
  if (node == nullptr) return Scan::Next;

  UINT8 subClass = 0;
  bool behindChipset = false;
  if (node->Device == kind.BridgeDevice && node->Function == kind.BridgeFunction) {
    // An add-on card can sit behind the same bridge, and is skipped here so that its drives don't
    // take the board's own ports.
    if (IsAddOnStorageController(path)) return Scan::Next;
    if (ChipsetSubClass(root, &subClass) == Scan::Stop) return Scan::Stop;
    behindChipset = true;
  } else if (node->Device == kind.SataDevice && node->Function == kind.SataFunction) {
    subClass = CpuSataSubClass(root, kind, *node);
  } else {
    return Scan::Next;
  }

  UINT32 channel = 0, device = 0;
  if (disk->WhichIde == nullptr || EFI_ERROR(disk->WhichIde(disk, &channel, &device))) return Scan::Next;
  const UINT64 index = PortIndex(kind, behindChipset, subClass, node->Function, channel, device);
  // This also catches the ~0 that PortIndex returns for an unmapped channel, before the index
  // reaches the list.
  if (index >= kStoragePortCount) return Scan::Next;  // no record for it: not listed

  UINT16 *identify = ReadIdentify(disk);
  if (identify == nullptr) return Scan::Next;  // the port keeps "N/A"
  WritePortText(gBoardInfo.StoragePortList[index], (UINTN)index, identify);
  FreeAndClear(&identify);
  return Scan::Next;
}

}  // namespace

EFI_STATUS BuildStorageDeviceList() {
  if (gBoardInfo.StoragePortList != nullptr) FreeAndClear(&gBoardInfo.StoragePortList);
  auto *ports = static_cast<StoragePortRecord *>(AllocateZeroPool(kStoragePortCount * sizeof(StoragePortRecord)));
  if (ports == nullptr) return EFI_OUT_OF_RESOURCES;
  // The list is published before the walk because ListDrive writes its records through gBoardInfo.
  // From here on each early return still succeeds, leaving a labelled list.
  gBoardInfo.StoragePortList = ports;
  for (UINTN i = 0; i < kStoragePortCount; ++i) {
    WriteLabel(ports[i].Text, i, i == kM2PortIndex);
    AppendText(ports[i].Text, kStoragePortTextChars, u"N/A");
  }

  const CpuStorageKind *kind = FindCpuKind();
  if (kind == nullptr) return EFI_SUCCESS;
  auto *root =
      static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *>(LocateBoardProtocol(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID));
  if (root == nullptr) return EFI_SUCCESS;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), nullptr,
                                        &count, &handles))) {
    return EFI_SUCCESS;
  }
  for (UINTN i = 0; i < count; ++i) {
    if (ListDrive(handles[i], *kind, root) == Scan::Stop) break;
  }
  gBS->FreePool(handles);
  return EFI_SUCCESS;
}

// The text belongs to the list, so the caller must not free it.
EFI_STATUS EFIAPI GetStoragePortText(UINTN Port, CHAR16 **Text) {
  if (Text == nullptr) return EFI_INVALID_PARAMETER;
  *Text = nullptr;
  if (gBoardInfo.StoragePortList == nullptr) return EFI_NOT_READY;
  if (Port >= kStoragePortCount) return EFI_INVALID_PARAMETER;
  *Text = gBoardInfo.StoragePortList[Port].Text;
  return EFI_SUCCESS;
}

BOOLEAN IsAddOnStorageController(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  if (DevicePath == nullptr) return FALSE;
  auto *remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL *>(DevicePath);
  EFI_HANDLE handle = nullptr;
  // LocateDevicePath moves the pointer it is given along the path, so it works on a local one.
  if (EFI_ERROR(gBS->LocateDevicePath(const_cast<EFI_GUID *>(&EFI_PCI_IO_PROTOCOL_GUID), &remaining, &handle))) {
    return FALSE;
  }
  auto *pciIo = ProtocolOf<EFI_PCI_IO_PROTOCOL>(handle, EFI_PCI_IO_PROTOCOL_GUID);
  UINTN segment = 0, bus = 0, device = 0, function = 0;
  if (pciIo == nullptr || pciIo->GetLocation == nullptr ||
      EFI_ERROR(pciIo->GetLocation(pciIo, &segment, &bus, &device, &function))) {
    return FALSE;
  }
  const UINT64 config = PciConfigAddress(bus, device, function, 0);
  const UINT32 id = MmioRead32(config);
  const UINT16 classWord = (UINT16)(MmioRead32(config + 8) >> 16);
  // The chipset's own SATA functions also carry class 0x0106, so they must be ruled out before the
  // class test below.
  if (device == 0 && function == 1 && Contains(kChipsetSataIds, id)) return FALSE;
  return classWord == 0x0106 || classWord == 0x0108;
}

}  // namespace vexo::pages
