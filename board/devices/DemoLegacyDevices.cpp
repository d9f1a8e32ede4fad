/*
 * Sets up a demo board's legacy boot devices and then the boot variables that refer to them.
 * InstallDemoLegacyDevices adds the controllers and straps, then the drives, and records each
 * drive's handle and BBS table index in DemoLegacyDevices. WriteDemoLegacyBootOptions needs those
 * indices, so it runs second and groups them by device type. "LegacyDevOrder" doubles as the mark
 * that the boot options have been written.
 */
#include "board/devices/DemoLegacyDevices.h"

#include <uefi/GlobalVariable.h>

#include <cstring>

#include "Platform.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "platform/host/loader/BootMedia.h"

namespace vexo::board {
using namespace vexo::host;
namespace {

constexpr EFI_GUID kLegacyDevOrderGuid = {0xa56074db, 0x65fe, 0x45f7, {0xbd, 0x21, 0x2d, 0x2b, 0xdd, 0x8e, 0x96, 0x52}};
constexpr UINT64 kStrapSocSata = 0xFED81676;
constexpr UINT64 kStrapM2Slot = 0xFED816D2;
constexpr UINT8 kStrapActive = 0x00;

std::vector<UINT8> ChipsetSata() { return fwbuild::DevicePathBuilder().PciRoot().Pci(0x08, 0x02).Pci(0x00, 0x01).Build(); }
std::vector<UINT8> SocAhci() { return fwbuild::DevicePathBuilder().PciRoot().Pci(0x11, 0x00).Build(); }
std::vector<UINT8> Xhci() { return fwbuild::DevicePathBuilder().PciRoot().Pci(0x14, 0x00).Build(); }

}  // namespace

EFI_STATUS InstallDemoLegacyDevices(Platform &platform, DemoLegacyDevices *out) {
  DemoLegacyDevices devices;
  EFI_STATUS status = InstallLegacyBoard(platform, &devices.board);
  if (EFI_ERROR(status)) return status;
  LegacyBoard &board = *devices.board;
  // The controllers go in ahead of the drives, whose device paths begin with the same nodes as
  // these.
  for (const PciFunctionOptions &pci : {PciFunctionOptions{ChipsetSata(), kDemoChipsetSataId},
                                     PciFunctionOptions{SocAhci(), kDemoSocAhciId}, PciFunctionOptions{Xhci(), kDemoXhciId}}) {
    if (EFI_ERROR(status = board.AddPciFunction(pci))) return status;
  }
  board.SetStrap(kStrapSocSata, kStrapActive);
  board.SetStrap(kStrapM2Slot, kStrapActive);

  struct DriveEntry {
    LegacyDriveOptions wanted;
    EFI_HANDLE *handle;
    UINT16 *bbs;
  };
  // The handle and index pointers lead into the local devices struct, so the loop below fills it
  // in place.
  const DriveEntry drives[] = {
      {{u"Vexo SSD 870 500GB", fwbuild::DevicePathBuilder().PciRoot().Pci(0x08, 0x02).Pci(0x00, 0x01).Sata(0, 0xFFFF, 0).Build(),
        0, 0, 0x0106, 500ull << 20, BBS_TYPE_HARDDRIVE, ""},
       &devices.sataPort1, &devices.sataPort1Bbs},
      {{u"Vexo HDD 2TB", fwbuild::DevicePathBuilder().PciRoot().Pci(0x08, 0x02).Pci(0x00, 0x01).Sata(2, 0xFFFF, 0).Build(),
        2, 0, 0x0106, 2000ull << 20, BBS_TYPE_HARDDRIVE, ""},
       &devices.sataPort5, &devices.sataPort5Bbs},
      {{u"Vexo M.2 SSD 1TB", fwbuild::DevicePathBuilder().PciRoot().Pci(0x11, 0x00).Sata(1, 0xFFFF, 0).Build(), 1, 0,
        0x0106, 1000ull << 20, BBS_TYPE_HARDDRIVE, ""},
       &devices.m2Slot, &devices.m2SlotBbs},
      {{u"Vexo USB Stick", fwbuild::DevicePathBuilder().PciRoot().Pci(0x14, 0x00).Usb(3, 0).Build(), 0, 0, 0xFFFF,
        16ull << 20, BBS_TYPE_USB, ""},
       &devices.usbStick, &devices.usbStickBbs},
  };
  // The table's size before the add is the index of the entry that AddDrive appends; read after
  // the add, it would point past that entry.
  for (const DriveEntry &drive : drives) {
    *drive.bbs = (UINT16)board.Bios().bbs.size();
    if (EFI_ERROR(status = board.AddDrive(drive.wanted, drive.handle))) return status;
  }
  devices.networkBbs = board.AddBbsEntry(BBS_TYPE_EMBEDDED_NETWORK, "Vexo PXE Boot Agent");
  // Copied only on success, so after an earlier error return the caller's struct is unchanged.
  if (out != nullptr) *out = devices;
  return EFI_SUCCESS;
}

EFI_STATUS WriteDemoLegacyBootOptions(Platform &platform, const DemoLegacyDevices &devices, UINT16 FirstNumber) {
  EFI_RUNTIME_SERVICES *rt = platform.RuntimeServices();
  UINTN size = 0;
  // With a size of 0, EFI_BUFFER_TOO_SMALL means the variable exists and holds data. Returning
  // here keeps a second call from appending the same options to "BootOrder" again.
  if (rt->GetVariable(const_cast<CHAR16 *>(u"LegacyDevOrder"), const_cast<EFI_GUID *>(&kLegacyDevOrderGuid), nullptr,
                      &size, nullptr) == EFI_BUFFER_TOO_SMALL) {
    return EFI_SUCCESS;
  }
  struct Group {
    UINT16 type;
    const char *name;
    std::vector<UINT16> devices;
  };
  const Group groups[] = {
      {BBS_TYPE_HARDDRIVE, "HDD", {devices.sataPort1Bbs, devices.sataPort5Bbs, devices.m2SlotBbs}},
      {BBS_TYPE_USB, "USB", {devices.usbStickBbs}},
      {BBS_TYPE_EMBEDDED_NETWORK, "Network", {devices.networkBbs}},
  };
  std::vector<UINT16> order(64);
  size = order.size() * sizeof(UINT16);
  EFI_STATUS status = rt->GetVariable(const_cast<CHAR16 *>(u"BootOrder"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                                      nullptr, &size, order.data());
  // GetVariable returns the size in bytes, so 6 bytes leave 3 option numbers. After a failed read
  // the order starts out empty.
  order.resize(EFI_ERROR(status) ? 0 : size / sizeof(UINT16));

  std::vector<UINT8> legacyOrder;
  UINT16 number = FirstNumber;
  for (const Group &group : groups) {
    const std::vector<UINT8> path = fwbuild::DevicePathBuilder().Bbs(group.type, 0, group.name).Build();
    std::u16string description(group.name, group.name + std::strlen(group.name));
    if (EFI_ERROR(status = WriteBootOption(rt, number, LOAD_OPTION_ACTIVE, description, path))) return status;
    order.push_back(number++);
    const UINT32 type = group.type;
    // The length counts its own two bytes and two per device, but not the four-byte type before
    // it. The three hard disks give 2 + 2 * 3 = 8, so their group takes 12 bytes; the single USB
    // stick gives 4, and a group of 8 bytes. Length and indices are stored low byte first.
    const UINT16 length = (UINT16)(2 + 2 * group.devices.size());
    const auto *t = reinterpret_cast<const UINT8 *>(&type);
    legacyOrder.insert(legacyOrder.end(), t, t + sizeof(type));
    legacyOrder.push_back((UINT8)length);
    legacyOrder.push_back((UINT8)(length >> 8));
    for (UINT16 index : group.devices) {
      legacyOrder.push_back((UINT8)index);
      legacyOrder.push_back((UINT8)(index >> 8));
    }
  }
  // "BootOrder" follows the options it names, and "LegacyDevOrder" comes last because its presence
  // makes later calls return early. A run that fails before that final write is therefore not
  // taken for a finished one.
  if (EFI_ERROR(status = WriteBootOrder(rt, order))) return status;
  return rt->SetVariable(const_cast<CHAR16 *>(u"LegacyDevOrder"), const_cast<EFI_GUID *>(&kLegacyDevOrderGuid),
                         EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                         legacyOrder.size(), legacyOrder.data());
}

}  // namespace vexo::board
