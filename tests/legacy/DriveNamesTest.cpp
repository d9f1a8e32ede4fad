// Drive names by board port and slot, boot-option descriptions on partitions, the compact
// device-path text and the deletion of boot and driver options.
#include <uefi/SimpleFileSystem.h>

#include "LegacyWorld.h"
#include "RefusedVariableWrites.h"
#include "boot/legacy/BoardSataWiring.h"
#include "boot/legacy/DriveNames.h"
#include "boot/legacy/OptionDeletion.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo::test {
namespace {

// Each test starts with the demo board's drives already installed on top of the LegacyWorld
// set-up, so handles such as demo_.m2Slot are valid from the first line of a test.
class DriveNames : public LegacyWorld {
 protected:
  void SetUp() override {
    LegacyWorld::SetUp();
    ASSERT_EQ(board::InstallDemoLegacyDevices(platform(), &demo_), EFI_SUCCESS);
  }
  // The channel goes both into the SATA node of the device path and into the drive options, so the
  // two agree. The added drive stays on the demo board afterwards. EXPECT is used because gtest's
  // ASSERT macros need a function returning void; a failed add is reported and hands back the
  // handle as it was left, initially null.
  EFI_HANDLE ChipsetDrive(UINT32 channel) {
    host::LegacyDriveOptions wanted;
    wanted.model = u"Chipset drive";
    wanted.devicePath = fwbuild::DevicePathBuilder().PciRoot().Pci(0x08, 0x02).Pci(0x00, 0x01).Sata((UINT16)channel).Build();
    wanted.channel = channel;
    EFI_HANDLE handle = nullptr;
    EXPECT_EQ(demo_.board->AddDrive(wanted, &handle), EFI_SUCCESS);
    return handle;
  }
};

TEST_F(DriveNames, PortsOfTheDemoBoardDrives) {
  EXPECT_EQ(GetBoardSataPort(demo_.sataPort1), 0);
  EXPECT_EQ(GetBoardSataPort(demo_.sataPort5), 4);  // chipset channel 2 is SATA6G_5
  EXPECT_EQ(GetBoardSataPort(demo_.m2Slot), kBoardPortM2);
  EXPECT_EQ(GetBoardSataPort(demo_.usbStick), kBoardPortUnknown);
  // Chipset channel 6 is port 6, a SATA port, never the M.2 slot.
  EXPECT_EQ(GetBoardSataPort(ChipsetDrive(6)), 6);
  // Channel 2 gave port 4 and channel 6 gave port 6, so the mapping is no fixed offset, and a
  // channel without a port has to come back as unknown.
  EXPECT_EQ(GetBoardSataPort(ChipsetDrive(8)), kBoardPortUnknown);
  // Without the M.2 strap the SoC channel is an ordinary port.
  demo_.board->SetStrap(kStrapM2Slot, 0x81);
  // The same handle answered kBoardPortM2 a few lines up, so the strap's current value must count,
  // not an earlier answer.
  EXPECT_EQ(GetBoardSataPort(demo_.m2Slot), 5);
  EXPECT_EQ(GetDriveName(demo_.m2Slot), u"Vexo M.2 SSD 1TB");
}

TEST_F(DriveNames, BootOptionDescriptionsNameDriveAndPort) {
  host::MountedVolume m2 = Mount(Folder({}), host::DevicePathKind::Sata, 1);
  host::MountedVolume nvme = Mount(Folder({}), host::DevicePathKind::Nvme, 0);
  host::MountedVolume sata = Mount(Folder({}), host::DevicePathKind::Sata, 0);
  ASSERT_EQ(demo_.board->AttachDiskInfo(m2.disk, {u"Vexo M.2 SSD", {}, 1}), EFI_SUCCESS);
  ASSERT_EQ(demo_.board->AttachDiskInfo(nvme.disk, {u"Vexo NVMe  ", {}, 0}), EFI_SUCCESS);
  ASSERT_EQ(demo_.board->AttachDiskInfo(sata.disk, {u"Vexo SATA", {}, 0}), EFI_SUCCESS);
  // The three results differ in their prefix: the M.2 slot has its own label, the NVMe disk gets
  // no port at all, and the SATA disk gets a numbered one. The two trailing spaces of the NVMe
  // model are dropped before the closing bracket.
  EXPECT_EQ(BootOptionDisplayName(AsDevicePath(ShortFormOf(m2.partition, u"\\a.efi")), u"OS"), u"OS (M.2: Vexo M.2 SSD)");
  EXPECT_EQ(BootOptionDisplayName(AsDevicePath(ShortFormOf(nvme.partition, u"\\a.efi")), u"OS"), u"OS (Vexo NVMe)");
  EXPECT_EQ(BootOptionDisplayName(AsDevicePath(ShortFormOf(sata.partition, u"\\a.efi")), u"OS"),
            u"OS (SATA6G_5: Vexo SATA)");

  // The renaming hook changes only the in-memory description of hard-drive options.
  AddBootOption(1, u"Linux", ShortFormOf(m2.partition, u"\\a.efi"));
  // Enumeration has to come first, because the renaming works on the option records it builds.
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  RenameHardDriveBootOptions();
  EXPECT_EQ(FindBootOption(1)->Description, u"Linux (M.2: Vexo M.2 SSD)");

  EFI_GUID sfs = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
  VOID *fileSystem = nullptr;
  // Uninstalling needs the exact interface pointer, so it is fetched first. With the file system
  // gone from the partition, the same path no longer resolves to a drive, although the disk and
  // its disk info are still installed.
  ASSERT_EQ(bs()->HandleProtocol(m2.partition, &sfs, &fileSystem), EFI_SUCCESS);
  ASSERT_EQ(bs()->UninstallProtocolInterface(m2.partition, &sfs, fileSystem), EFI_SUCCESS);
  EXPECT_EQ(BootOptionDisplayName(AsDevicePath(ShortFormOf(m2.partition, u"\\a.efi")), u"OS"),
            u"OS (Drive not present)");
}

TEST(CompactDevicePathText, OneTextPerNode) {
  const EFI_GUID guid = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Case {
    std::vector<UINT8> path;
    std::u16string text;
  };
  std::vector<UINT8> mbr(38, 0);
  // These are the bytes after the 4-byte node header: partition number 2 at offset 0, the
  // signature at 20 in little-endian order (78 56 34 12 reads as 12345678), then MBR format and a
  // 32-bit signature type at 36 and 37.
  mbr[0] = 2, mbr[20] = 0x78, mbr[21] = 0x56, mbr[22] = 0x34, mbr[23] = 0x12, mbr[36] = 1, mbr[37] = 1;
  const Case cases[] = {
      {fwbuild::DevicePathBuilder().PciRoot().Pci(0x1f, 2).Usb(3, 0).Build(), u"PCI(1F|2)\\USB(3,0)\\"},
      {fwbuild::DevicePathBuilder().Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, std::vector<UINT8>{1, 0, 0, 0}).Build(),
       u"ATA(Sec,Ma)\\"},
      {fwbuild::DevicePathBuilder().Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, mbr).Build(), u"HD(Part2,Sig12345678)"},
      {fwbuild::DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, guid).Build(),
       u"VenHw(12345678-9abc-def0-0102-030405060708)\\"},
      {fwbuild::DevicePathBuilder().Sata(1).Build(), u"DevicePath(Type 3, SubType 12)"},
  };
  // The PCI root adds no text, and numbers such as 1F are hexadecimal. SATA has no text of its own
  // here and takes the generic form, whose SubType 12 is hexadecimal too. The hard-drive and
  // generic texts end without a backslash.
  for (const Case &c : cases) EXPECT_EQ(DevicePathToText(AsDevicePath(c.path)), c.text);
  EXPECT_EQ(DevicePathToText(nullptr), u"");
}

TEST_F(DriveNames, DeletedOptionIsGoneAfterAReboot) {
  AddBootOption(1, u"First", FileOn(Mount(Folder({}), host::DevicePathKind::Usb, 1).partition, u"\\a.efi"));
  AddBootOption(2, u"Second", FileOn(Mount(Folder({}), host::DevicePathKind::Usb, 2).partition, u"\\b.efi"));
  ASSERT_EQ(board::WriteDemoLegacyBootOptions(platform(), demo_, 0x10), EFI_SUCCESS);
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);

  // The status is success even though nothing is removed, so only the empty box store shows that
  // the call was skipped.
  EXPECT_EQ(DeleteBootOption(0x10), EFI_SUCCESS);  // a legacy option is never deleted
  EXPECT_TRUE(boxStore_.empty());
  ASSERT_EQ(DeleteBootOption(1), EFI_SUCCESS);
  ASSERT_EQ(boxStore_.size(), 1u);
  EXPECT_EQ(boxStore_[0].title, u"SUCCESS");
  EXPECT_EQ(boxStore_[0].text, u"Boot Option Deleted Successfully");
  EXPECT_EQ(FindBootOption(1), nullptr);
  std::vector<UINT8> count;
  ASSERT_TRUE(ReadWorkingCopy(11, &count));  // the option count waits in the working copy for the save
  EXPECT_EQ(count, OrderBytes({(UINT16)gBootOptions.Boot.size()}));

  RebootWithDevices();
  // Enumerating again after the reboot shows that the deletion reached the stored variables and
  // not just the records in memory. The legacy option must still be listed once, with its three
  // devices.
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  EXPECT_EQ(FindBootOption(1), nullptr);
  const std::vector<UINT16> order = *ReadOrder(u"BootOrder");
  EXPECT_EQ(std::count(order.begin(), order.end(), 1), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), 0x10), 1);
  EXPECT_EQ(FindBootOption(0x10)->LegacyDevices.size(), 3u);
}

// The variable that could not be deleted would bring the option back: nothing claims success.
TEST_F(DriveNames, AFailedDeleteKeepsTheOptionAndShowsNoSuccess) {
  AddBootOption(1, u"First", FileOn(Mount(Folder({}), host::DevicePathKind::Usb, 1).partition, u"\\a.efi"));
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  std::vector<UINT8> order;
  // The snapshot is taken after enumeration, so the later comparison covers the failed delete
  // alone.
  ASSERT_TRUE(ReadWorkingCopy(kCacheBootOrder, &order));
  {
    RefusedVariableWrites refused(rt(), u"Boot0001", RefusedVariableWrites::Refuse::Deletes);
    EXPECT_EQ(DeleteBootOption(1), EFI_DEVICE_ERROR);
  }
  // No box of any kind may appear. The record, the working boot order and the stored variable must
  // also all survive, so that memory and store still agree about the option.
  EXPECT_TRUE(boxStore_.empty());
  EXPECT_NE(FindBootOption(1), nullptr);
  std::vector<UINT8> after;
  ASSERT_TRUE(ReadWorkingCopy(kCacheBootOrder, &after));
  EXPECT_EQ(after, order);
  EXPECT_FALSE(Stored(u"Boot0001", EFI_GLOBAL_VARIABLE).empty());
}

}  // namespace
}  // namespace vexo::test
