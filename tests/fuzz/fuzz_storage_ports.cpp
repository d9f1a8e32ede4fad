// IDENTIFY data and Disk Info answers as a drive gives them, read into the storage-port list:
// every text stays terminated inside its record whatever the drive says.
#include <cstddef>
#include <cstdint>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include <uefi/DiskInfo.h>

#include "BoardModel.h"
#include "Platform.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/StoragePorts.h"
#include "platform/host/board/BoardHardware.h"
#include "platform/host/board/FchStraps.h"

namespace {

using vexo::host::PciConfigSpace;

// The one drive that all inputs share. The platform holds the addresses of its protocol and path
// from the first input on, so both stay in place and only their contents change.
struct Drive {
  EFI_DISK_INFO_PROTOCOL protocol{};
  std::vector<UINT8> identify;
  UINT32 channel = 0, device = 0;
  std::array<UINT8, 64> path{};
};
Drive gDrive;

// Size is the buffer's capacity on entry and the data's length on return. A buffer that is too
// small gets the needed length and no data.
EFI_STATUS EFIAPI Identify(EFI_DISK_INFO_PROTOCOL *, VOID *Data, UINT32 *Size) {
  if (*Size < gDrive.identify.size()) {
    *Size = (UINT32)gDrive.identify.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Data, gDrive.identify.data(), gDrive.identify.size());
  *Size = (UINT32)gDrive.identify.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL *, UINT32 *Channel, UINT32 *Device) {
  *Channel = gDrive.channel;
  *Device = gDrive.device;
  return EFI_SUCCESS;
}

// PciRoot(0)/Pci(d0,f0)[/Pci(d1,f1)]/End.
void WritePath(UINT8 d0, UINT8 f0, bool second, UINT8 d1, UINT8 f1) {
  // Each node starts with its type, its subtype and a 16-bit length, low byte first. The longest
  // path takes 12 + 6 + 6 + 4 = 28 of the 64 bytes.
  UINT8 *p = gDrive.path.data();
  const UINT8 root[] = {0x02, 0x01, 12, 0, 0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0};
  std::memcpy(p, root, sizeof(root));
  p += sizeof(root);
  // A PCI node stores the function before the device, the reverse of the parameter order.
  const UINT8 pci0[] = {0x01, 0x01, 6, 0, f0, d0};
  std::memcpy(p, pci0, sizeof(pci0));
  p += sizeof(pci0);
  if (second) {
    const UINT8 pci1[] = {0x01, 0x01, 6, 0, f1, d1};
    std::memcpy(p, pci1, sizeof(pci1));
    p += sizeof(pci1);
  }
  // The end node also cuts off what a longer path from an earlier input left behind it.
  const UINT8 end[] = {0x7F, 0xFF, 4, 0};
  std::memcpy(p, end, sizeof(end));
}

vexo::host::Platform &World() {
  // Built once, on the first input. Later inputs change only the drive, the straps and two
  // configuration bytes.
  static std::unique_ptr<vexo::host::Platform> platform = [] {
    auto p = std::make_unique<vexo::host::Platform>();
    vexo::RunLibraryConstructors(nullptr, p->SystemTable());
    vexo::host::BoardHardwareOptions options;
    options.chipset.BridgeNumber = 3;
    options.chipset.ChipsetId = 0x43B11022;
    options.pci = [](PciConfigSpace &pci) {
      pci.AddFunction(PciConfigSpace::Bdf(0, 0x11, 0), 0x79011022, 0x0106);
      pci.AddFunction(PciConfigSpace::Bdf(0, 2, 4), 0x15D31022, 0x0604);
      // Offset 0x19 is the bridge's secondary bus number, which puts the function added below on
      // bus 2 behind it.
      pci.SetConfig8(PciConfigSpace::Bdf(0, 2, 4), 0x19, 2);
      pci.AddFunction(PciConfigSpace::Bdf(2, 0, 1), 0x43C81022, 0x0106);
    };
    vexo::host::InstallBoardHardware(*p, options);
    p->Board().SetCpuid(0x80000001, 0, 0x00660F01, 0x20000000, 0, 0);
    gDrive.protocol.Identify = Identify;
    gDrive.protocol.WhichIde = WhichIde;
    EFI_HANDLE handle = nullptr;
    // The path is still all zeros here; WritePath must fill it before the device list is built.
    p->BootServices()->InstallMultipleProtocolInterfaces(
        &handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), gDrive.path.data(),
        const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), &gDrive.protocol, nullptr);
    return p;
  }();
  return *platform;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Bytes 0 to 7 steer the setup and the rest is the IDENTIFY data, which is empty when size is 8.
  if (size < 8 || size > 4096) return 0;
  vexo::host::Platform &platform = World();
  const bool chipset = data[0] & 1;
  if (chipset) {
    // Pci(2,4)/Pci(0,1) leads through the bridge to the controller on bus 2; the other path names
    // device 0x11 on bus 0.
    WritePath(2, 4, true, 0, 1);
  } else {
    WritePath(0x11, 0, false, 0, 0);
  }
  // Only two bytes of the 32-bit channel are copied, so the value stays within 0 to 0xFFFF.
  std::memcpy(&gDrive.channel, data + 1, sizeof(UINT16));
  gDrive.channel &= 0xFFFF;
  gDrive.device = data[3];
  vexo::host::FchStraps::Of(platform).Set(0xFED81676, data[4]);
  vexo::host::FchStraps::Of(platform).Set(0xFED816D2, data[5]);
  auto *hardware = platform.Find<vexo::host::BoardHardware>();
  // Offset 0x0A is the sub-class byte, so the input decides what kind of controller each function
  // reports, overriding the 0x06 it was added with.
  hardware->pci.SetConfig8(PciConfigSpace::Bdf(0, 0x11, 0), 0x0A, data[6]);
  hardware->pci.SetConfig8(PciConfigSpace::Bdf(2, 0, 1), 0x0A, data[7]);
  gDrive.identify.assign(data + 8, data + size);

  vexo::pages::BuildStorageDeviceList();
  const vexo::pages::StoragePortRecord *ports = vexo::pages::gBoardInfo.StoragePortList;
  if (ports == nullptr) return 0;
  for (size_t i = 0; i < vexo::pages::kStoragePortCount; ++i) {
    bool terminated = false;
    // A zero anywhere in the fixed array counts, not just in its last element.
    for (CHAR16 c : ports[i].Text) terminated = terminated || c == 0;
    if (!terminated) __builtin_trap();
  }
  return 0;
}
