// Builder of device paths from the node kinds the firmware uses (hardware, ACPI, messaging,
// media, BBS). Each call appends one node; Build closes the path with the end node.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/DevicePath.h>

#include <string_view>

namespace vexo::fwbuild {

class DevicePathBuilder {
 public:
  DevicePathBuilder &PciRoot(UINT32 uid = 0) { return Acpi(EISA_PNP_ID(0x0A03), uid); }
  DevicePathBuilder &Acpi(UINT32 hid, UINT32 uid);
  DevicePathBuilder &Pci(UINT8 device, UINT8 function);
  DevicePathBuilder &Sata(UINT16 hbaPort, UINT16 portMultiplierPort = 0xFFFF, UINT16 lun = 0);
  DevicePathBuilder &Usb(UINT8 parentPort, UINT8 interfaceNumber = 0);
  DevicePathBuilder &Nvme(UINT32 namespaceId, UINT64 eui64 = 0);
  DevicePathBuilder &HardDriveGpt(UINT32 partitionNumber, UINT64 start, UINT64 size, const EFI_GUID &partitionGuid);
  DevicePathBuilder &FilePath(std::u16string_view path);
  DevicePathBuilder &FvVolume(const EFI_GUID &fvName);
  DevicePathBuilder &FvFile(const EFI_GUID &fileName);
  // A vendor node of any type (hardware, messaging or media) with optional data after the GUID.
  DevicePathBuilder &Vendor(UINT8 type, const EFI_GUID &guid, ByteSpan data = {});
  DevicePathBuilder &Bbs(UINT16 deviceType, UINT16 statusFlag, std::string_view description);
  // Any node: header then Body.
  DevicePathBuilder &Node(UINT8 type, UINT8 subType, ByteSpan body);
  // Ends the current instance and starts another one.
  DevicePathBuilder &EndInstance();

  // The path with its end node.
  Bytes Build() const;

 private:
  Bytes nodes_;
};

}  // namespace vexo::fwbuild
