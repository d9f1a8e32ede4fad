// Launching boot options through every kind of device path, the removable-media fall-back,
// failures, legacy options and the fixed launches by file.
#include <uefi/EventGroup.h>
#include <uefi/FirmwareFile.h>
#include <uefi/Gpt.h>

#include "BootOptionsWorld.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/LaunchLoadOption.h"
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/SectionWriter.h"
#include "fwbuild/image/HostImageWriter.h"
#include "platform/host/fv/FirmwareVolumeProtocols.h"
#include "platform/host/loader/HostUsbDevice.h"
#include "platform/host/loader/LegacyBiosStandIn.h"

namespace vexo::test {
namespace {

// These two name the same file, first as a device path spells it and then as a path inside the
// host folder. Change them together, or the boot options point at a file that the volumes don't
// have.
constexpr const CHAR16 *kOsPath = u"\\EFI\\vexo\\loader.efi";
constexpr const char *kOsFile = "EFI/vexo/loader.efi";

class Launch : public BootOptionsWorld {
 protected:
  // Boots option Number; the description the boot loader showed, or the launch's error.
  struct Result {
    // The text is filled in only when booted is true; the status tells something only when it is
    // false, as a boot that succeeds never returns one.
    bool booted = false;
    EFI_STATUS status = EFI_SUCCESS;
    std::u16string shown;
  };
  // The options are enumerated anew on each call, so a test can write variables right before it. A
  // loader that boots ends in a shutdown, which the host platform throws as PlatformReset.
  // Returning normally from the launch therefore means that nothing booted, and the status says
  // why.
  Result Boot(UINT16 number) {
    Result result;
    EXPECT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
    try {
      result.status = LaunchBootOption(number, nullptr, 0);
    } catch (const host::PlatformReset &reset) {
      EXPECT_EQ(reset.type, EfiResetShutdown);
      result.booted = true;
      result.shown = host::FindLoaderOutcome(platform())->Booted();
    }
    return result;
  }
  // With the default arguments each field is a wildcard: in a USB class node 0xFFFF stands for any
  // vendor or product and 0xFF for any class, subclass or protocol.
  std::vector<UINT8> UsbClassPath(UINT16 vendor = 0xFFFF, UINT16 product = 0xFFFF) {
    USB_CLASS_DEVICE_PATH node{{MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, {}}, vendor, product, 0xFF, 0xFF, 0xFF};
    // The builder is given type and subtype separately, so the body starts behind the node's own
    // four-byte header.
    const auto *body = reinterpret_cast<const UINT8 *>(&node) + sizeof(EFI_DEVICE_PATH_PROTOCOL);
    return fwbuild::DevicePathBuilder()
        .Node(MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, {body, sizeof(node) - sizeof(EFI_DEVICE_PATH_PROTOCOL)})
        .Build();
  }
  // The body is the interface number (left at 0), vendor and product with the low byte first, then
  // the serial number in UTF-16 without a terminator. Vendor 0x1234 becomes the bytes 0x34, 0x12.
  std::vector<UINT8> UsbWwidPath(UINT16 vendor, UINT16 product, std::u16string_view serial) {
    std::vector<UINT8> body(6);
    body[2] = (UINT8)vendor, body[3] = (UINT8)(vendor >> 8), body[4] = (UINT8)product, body[5] = (UINT8)(product >> 8);
    const auto *s = reinterpret_cast<const UINT8 *>(serial.data());
    body.insert(body.end(), s, s + serial.size() * sizeof(char16_t));
    return fwbuild::DevicePathBuilder().Node(MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, body).Build();
  }
};

TEST_F(Launch, FullFilePathBootsWithItsLoadOptionsAndBootCurrent) {
  host::MountedVolume usb = Mount(Folder({{kOsFile, host::kOsLoaderEntry}}), host::DevicePathKind::Usb, 1);
  const std::vector<UINT8> options = TextOptions(u"Demo OS");
  AddBootOption(1, u"With options", FileOn(usb.partition, kOsPath), LOAD_OPTION_ACTIVE, options);
  AddBootOption(2, u"USB OS", FileOn(usb.partition, kOsPath));

  Result first = Boot(1);
  EXPECT_TRUE(first.booted);
  EXPECT_EQ(first.shown, u"Demo OS");
  // The loader must receive the option's optional data byte for byte, not just a text that prints
  // the same.
  EXPECT_EQ(Starts().back().loadOptions, options);
  EXPECT_TRUE(ReportedCode(EFI_PROGRESS_CODE, kLaunchProgressCode));

  // Without load options the loader names the option "BootCurrent" points at.
  platform().Find<host::LoaderOutcome>()->starts.clear();
  Result second = Boot(2);
  EXPECT_TRUE(second.booted);
  EXPECT_EQ(second.shown, u"USB OS");
}

TEST_F(Launch, EveryDeviceKindReachesItsLoader) {
  // SATA disk image with a GPT whose EFI system partition is a host folder.
  const std::string image = (TempDir() / "disk.img").string();
  constexpr EFI_GUID kDisk = {0xd15c0000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  constexpr EFI_GUID kEsp = {0xe5b00000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ASSERT_EQ(host::WriteGptImage(image, 512, 0x2800, kDisk,
                                {{EFI_PART_TYPE_EFI_SYSTEM_PART_GUID, kEsp, 0x800, 0x17ff, u"EFI system"}}),
            EFI_SUCCESS);
  host::DiskImageOptions diskOptions;
  diskOptions.kind = host::DevicePathKind::Sata;
  // Folders are keyed by partition number, which starts at 1, while the handles in disk.partitions
  // are indexed from 0. Key 1 here and partitions[0] below are the same partition.
  diskOptions.partitionFolders[1] = Folder({{kOsFile, host::kOsLoaderEntry}});
  host::AttachedDisk disk;
  ASSERT_EQ(host::AttachDiskImage(platform(), image, diskOptions, &disk), EFI_SUCCESS);
  host::MountedVolume nvme = Mount(Folder({{kOsFile, host::kOsLoaderEntry}}), host::DevicePathKind::Nvme, 0);

  AddBootOption(1, u"SATA", FileOn(disk.partitions[0], kOsPath));
  // A short form has no controller nodes, only the partition's hard-drive node and the file, so
  // the launch has to look for that partition among the attached disks.
  AddBootOption(2, u"NVMe short form", ShortFormOf(nvme.partition, kOsPath));
  AddBootOption(3, u"SATA short form", ShortFormOf(disk.partitions[0], kOsPath));
  for (UINT16 number : {1, 2, 3}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(Boot(number).booted);
  }
}

// This launch takes a file GUID and needs no boot option. The loader is wrapped as a PE32 section
// in an application file, the form in which a firmware volume holds a UEFI program.
TEST_F(Launch, FirmwareVolumeFileIsBootedFromEachVolume) {
  constexpr EFI_GUID kLoaderFile = {0x10ade500, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  fwbuild::FvBuilder fv(fwbuild::FvOptions{});
  fwbuild::Bytes sections;
  fwbuild::AppendSection(sections, fwbuild::MakePe32Section(
                                       *fwbuild::BuildHostImage(host::kOsLoaderEntry, fwbuild::HostImageKind::Application)));
  fv.AddFile({kLoaderFile, EFI_FV_FILETYPE_APPLICATION, sections});
  EFI_HANDLE volume = nullptr;
  ASSERT_EQ(host::InstallFirmwareVolume(platform(), *fv.Build(), &volume), EFI_SUCCESS);
  constexpr EFI_GUID kMissing = {0x0155, 1, 2, {3}};
  // The missing file is tried while a volume is installed, so the result comes from searching its
  // files and not from having no volume to search.
  EXPECT_EQ(LaunchFirmwareVolumeFile(&kMissing), EFI_NOT_FOUND);
  EXPECT_THROW(LaunchFirmwareVolumeFile(&kLoaderFile), host::PlatformReset);
}

// The option's path ends at the partition and names no file, so the launch has to supply the
// removable-media name itself.
TEST_F(Launch, DevicePathAloneFallsBackToTheRemovableMediaLoader) {
  host::MountedVolume usb = Mount(Folder({{kBootLoaderPath, host::kOsLoaderEntry}}), host::DevicePathKind::Usb, 2);
  AddBootOption(1, u"USB device", PathOf(usb.partition));
  Result result = Boot(1);
  EXPECT_TRUE(result.booted);
}

// The SATA volume has a loader, but not under the removable-media name. The search must go on past
// a volume without the wanted file, and may give up with EFI_NOT_FOUND only when no volume has it.
TEST_F(Launch, LoaderOnAnyFileSystemTriesEachVolume) {
  Mount(Folder({{kOsFile, host::kOsLoaderEntry}}), host::DevicePathKind::Sata, 0);
  Mount(Folder({{kBootLoaderPath, host::kOsLoaderEntry}}), host::DevicePathKind::Usb, 4);
  EXPECT_THROW(LaunchFileOnAnyFileSystem(kRemovableMediaLoader), host::PlatformReset);
  EXPECT_EQ(LaunchFileOnAnyFileSystem(u"\\EFI\\none.efi"), EFI_NOT_FOUND);
}

// Both sticks share the vendor and differ in product and serial number, and only the second one
// has a loader. The four options then show which fields take part in the match.
TEST_F(Launch, UsbShortFormsFindTheirStick) {
  host::MountedVolume empty = Mount(Folder({}), host::DevicePathKind::Usb, 1);
  host::MountedVolume stick = Mount(Folder({{kBootLoaderPath, host::kOsLoaderEntry}}), host::DevicePathKind::Usb, 2);
  ASSERT_EQ(host::AttachUsbIdentity(platform(), empty, {0x1234, 0x0001, 0, 0, 0, u"EMPTY"}), EFI_SUCCESS);
  ASSERT_EQ(host::AttachUsbIdentity(platform(), stick, {0x1234, 0x0002, 0, 0, 0, u"S123"}), EFI_SUCCESS);

  AddBootOption(1, u"Any USB", UsbClassPath());
  AddBootOption(2, u"By serial", UsbWwidPath(0x1234, 0x0002, u"S123"));
  AddBootOption(3, u"Wrong serial", UsbWwidPath(0x1234, 0x0002, u"S999"));
  AddBootOption(4, u"Empty stick only", UsbClassPath(0x1234, 0x0001));
  // The wildcard path fits both sticks, so a match without a loader must not end the search.
  EXPECT_TRUE(Boot(1).booted);
  EXPECT_TRUE(Boot(2).booted);
  // Vendor and product fit the second stick here; the serial number alone rules it out.
  EXPECT_EQ(Boot(3).status, EFI_NOT_FOUND);
  // The only match is the empty stick. The loader on the other one must not be used, since the
  // option doesn't describe that device.
  EXPECT_EQ(Boot(4).status, EFI_NOT_FOUND);
}

TEST_F(Launch, FailuresAreReportedAndLeaveNoBootCurrent) {
  host::MountedVolume usb = Mount(Folder({{kOsFile, host::kFailingLoaderEntry},
                                          {"EFI/vexo/bad.efi", host::kViolatingLoaderEntry}}),
                                  host::DevicePathKind::Usb, 1);
  host::MountedVolume unsigned_ = Mount(Folder({{kOsFile, host::kOsLoaderEntry}}, false), host::DevicePathKind::Usb, 2);
  host::MountedVolume gone = Mount(Folder({}), host::DevicePathKind::Sata, 3);
  std::vector<UINT8> goneShortForm = ShortFormOf(gone.partition, kOsPath);
  // Byte 4 is the first one behind the node header, where a hard-drive node keeps its partition
  // number.
  goneShortForm[4] ^= 0xFF;  // another partition number: no such partition
  AddBootOption(1, u"Fails", FileOn(usb.partition, kOsPath), LOAD_OPTION_ACTIVE, TextOptions(u"opts"));
  AddBootOption(2, u"Violates", FileOn(usb.partition, u"\\EFI\\vexo\\bad.efi"));
  AddBootOption(3, u"Unsigned", FileOn(unsigned_.partition, kOsPath));
  AddBootOption(4, u"Partition gone", goneShortForm);

  struct Case {
    UINT16 option;
    EFI_STATUS status;
    UINT32 errorCode;
    // This is a running total, because the list of starts isn't cleared between cases. Options 1
    // and 2 each start an image, which makes 1 and then 2; options 3 and 4 start none, so it stays
    // at 2. The cases depend on their order.
    size_t starts;
  };
  const Case cases[] = {
      {1, host::kFailingLoaderStatus, kImageFailedErrorCode, 1},
      {2, EFI_SECURITY_VIOLATION, kImageFailedErrorCode, 2},
      {3, EFI_NOT_FOUND, kNoImageErrorCode, 2},
      {4, EFI_NOT_FOUND, kNoImageErrorCode, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.option);
    // Several cases expect the same error code, so the log is emptied each time; otherwise a code
    // reported by an earlier case would satisfy the check.
    platform().StatusCodes().Clear();
    Result result = Boot(c.option);
    EXPECT_FALSE(result.booted);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(ReportedCode(EFI_ERROR_MAJOR | EFI_ERROR_CODE, c.errorCode));
    EXPECT_EQ(Starts().size(), c.starts);
    EXPECT_FALSE(VariableExists(u"BootCurrent"));
  }
  EXPECT_EQ(Starts()[0].loadOptions, TextOptions(u"opts"));
  // An option number that was never enumerated is refused with a status, without an exception.
  EXPECT_EQ(LaunchBootOption(0x0099, nullptr, 0), EFI_NOT_FOUND);
}

TEST_F(Launch, LegacyOptionGoesToTheLegacyBios) {
  AddBootOption(1, u"Legacy HDD", fwbuild::DevicePathBuilder().Bbs(BBS_TYPE_HARDDRIVE, 0, "HDD").Build());
  EXPECT_EQ(Boot(1).status, EFI_NOT_FOUND);  // no compatibility module on this board
  host::LegacyBiosStandIn *bios = nullptr;
  ASSERT_EQ(host::InstallLegacyBiosStandIn(platform(), EFI_DEVICE_ERROR, &bios), EFI_SUCCESS);
  EXPECT_EQ(Boot(1).status, EFI_DEVICE_ERROR);
  ASSERT_EQ(bios->boots.size(), 1u);
  EXPECT_EQ(bios->boots[0], FindBootOption(1)->DevicePath);
  // A legacy option must not reach the EFI loaders, not even as a fall-back after the legacy boot
  // failed.
  EXPECT_EQ(Starts().size(), 0u);
}

// The event callback is a plain function pointer and can't capture a local, so the count is a
// global that the test sets to zero first.
int gReadyToBoot = 0;
VOID EFIAPI CountReadyToBoot(EFI_EVENT, VOID *) { ++gReadyToBoot; }

// No volume holds the file this option names, so the launch fails, yet the event must have been
// signalled exactly once. The signal can't depend on finding a loader.
TEST_F(Launch, EveryLaunchSignalsReadyToBoot) {
  gReadyToBoot = 0;
  EFI_EVENT event = nullptr;
  ASSERT_EQ(bs()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountReadyToBoot, nullptr,
                                &EFI_EVENT_GROUP_READY_TO_BOOT, &event),
            EFI_SUCCESS);
  AddBootOption(1, u"Nowhere", fwbuild::DevicePathBuilder().FvFile({7}).Build());
  EXPECT_EQ(Boot(1).status, EFI_NOT_FOUND);
  EXPECT_EQ(gReadyToBoot, 1);
  bs()->CloseEvent(event);
}

}  // namespace
}  // namespace vexo::test
