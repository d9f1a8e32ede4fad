// The storage-port list over the demo board's PCI model and straps, with stand-ins of the
// storage drivers' Disk Info handles.
#include <uefi/DiskInfo.h>
#include <uefi/PciIo.h>

#include <memory>

#include "BoardModel.h"
#include "ReadoutsWorld.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "lib/DevicePathLib.h"
#include "pages/board/StoragePorts.h"
#include "platform/host/board/FchStraps.h"
#include "storage/AtaIdentify.h"

namespace vexo::test {
namespace {

using namespace pages;
using fwbuild::DevicePathBuilder;

constexpr const char16_t *kGrey = u"\x1b[;37;m";
constexpr const char16_t *kWhite = u"\x1b[;45;m";
constexpr UINT64 k500GbSectors = 976773168;  // 500,107,862,016 bytes

// The number is added to the character 0, so n has to be a single digit.
std::u16string Sata(int n, const std::u16string &value) {
  return std::u16string(kGrey) + u"SATA6G_" + (char16_t)(u'0' + n) + u": " + kWhite + value;
}
std::u16string M2(const std::u16string &value) { return std::u16string(kGrey) + u"M.2: " + kWhite + value; }

// A drive as its storage driver publishes it: device path and Disk Info.
struct FakeDisk {
  // protocol has to be the first member: the callbacks get only its address, cast it back to Box
  // and find the disk through owner.
  struct Box {
    EFI_DISK_INFO_PROTOCOL protocol;
    FakeDisk *owner;
  } box{};
  std::vector<UINT8> path;
  std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> identify{};
  UINT32 channel = 0, device = 0;
  UINT32 wantedSize = ATA_IDENTIFY_DATA_SIZE;  // larger: the first call asks for more
  bool fails = false;

  static EFI_STATUS EFIAPI Identify(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size) {
    FakeDisk *d = reinterpret_cast<Box *>(This)->owner;
    if (d->fails) return EFI_DEVICE_ERROR;
    // A buffer that is too small gets the wanted size back and no data, so the caller has to
    // allocate again and repeat the call.
    if (*Size < d->wantedSize) {
      *Size = d->wantedSize;
      return EFI_BUFFER_TOO_SMALL;
    }
    // Copies just the identify data, even when wantedSize is larger.
    std::memcpy(Data, d->identify.data(), d->identify.size());
    *Size = d->wantedSize;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL *This, UINT32 *Channel, UINT32 *Device) {
    FakeDisk *d = reinterpret_cast<Box *>(This)->owner;
    *Channel = d->channel;
    *Device = d->device;
    return EFI_SUCCESS;
  }
};

// A PCI function's PCI I/O as the bus driver publishes it.
struct FakePciIo {
  // Reports bus 2, device 0, function 0, the address at which the add-on test puts its function in
  // the PCI model.
  EFI_PCI_IO_PROTOCOL protocol{};
  std::vector<UINT8> path;
  static EFI_STATUS EFIAPI GetLocation(EFI_PCI_IO_PROTOCOL *, UINTN *Segment, UINTN *Bus, UINTN *Device,
                                       UINTN *Function) {
    *Segment = 0;
    *Bus = 2;
    *Device = 0;
    *Function = 0;
    return EFI_SUCCESS;
  }
};

class StoragePorts : public ReadoutsWorld {
 protected:
  void SetUp() override {
    ReadoutsWorld::SetUp();
    InstallDemoHardware();
  }

  // Publishes the path and the Disk Info on one handle, so that the two can be matched. The path
  // is moved into the disk before its address is handed out. The returned reference lets a test
  // set fails or wantedSize afterwards, because the callbacks read them only when called.
  FakeDisk &Disk(std::vector<UINT8> path, UINT32 channel, const host::AtaIdentity &identity, UINT32 device = 0) {
    auto disk = std::make_unique<FakeDisk>();
    disk->box.owner = disk.get();
    disk->box.protocol.Identify = FakeDisk::Identify;
    disk->box.protocol.WhichIde = FakeDisk::WhichIde;
    disk->path = std::move(path);
    disk->identify = host::MakeAtaIdentify(identity);
    disk->channel = channel;
    disk->device = device;
    EFI_HANDLE handle = InstallFakeProtocol(EFI_DEVICE_PATH_PROTOCOL_GUID, disk->path.data());
    InstallFakeProtocol(EFI_DISK_INFO_PROTOCOL_GUID, &disk->box.protocol, handle);
    disks_.push_back(std::move(disk));
    return *disks_.back();
  }
  static std::vector<UINT8> CpuSata(UINT16 port) { return DevicePathBuilder().PciRoot().Pci(0x11, 0).Sata(port).Build(); }
  // The chipset's controller sits behind the bridge at device 2, function 4, as function 1 there.
  // The processor's own controller is directly on the root, at device 0x11.
  static std::vector<UINT8> ChipsetSata(UINT16 port) {
    return DevicePathBuilder().PciRoot().Pci(2, 4).Pci(0, 1).Sata(port).Build();
  }

  std::vector<std::u16string> Ports() {
    // The list is built anew on each call, so a test can change disks, straps or registers and ask
    // again.
    EXPECT_EQ(BuildStorageDeviceList(), EFI_SUCCESS);
    std::vector<std::u16string> texts;
    for (UINTN i = 0; i < kStoragePortCount; ++i) {
      CHAR16 *text = nullptr;
      EXPECT_EQ(gBoardInfoTable.GetStoragePortText(i, &text), EFI_SUCCESS);
      texts.push_back(text ? text : u"(none)");
    }
    return texts;
  }
  // Indices 0 to 5 are the ports SATA6G_1 to SATA6G_6, and index 6 is the M.2 slot.
  static std::vector<std::u16string> AllNa() {
    std::vector<std::u16string> texts;
    for (int i = 1; i <= 6; ++i) texts.push_back(Sata(i, u"N/A"));
    texts.push_back(M2(u"N/A"));
    return texts;
  }
  // With these two straps at 0 the drive on processor channel 1 is listed in the M.2 slot and no
  // longer as SATA6G_6.
  void ActivateM2Straps() {
    host::FchStraps::Of(platform()).Set(0xFED81676, 0);
    host::FchStraps::Of(platform()).Set(0xFED816D2, 0);
  }
  // Offset 0x0A of the PCI configuration space is the sub-class byte. For a storage controller 1
  // means IDE.
  void SetCpuSataSubClass(UINT8 subClass) { hardware->pci.SetConfig8(host::PciConfigSpace::Bdf(0, 0x11, 0), 0x0A, subClass); }

  // Held by pointer so that a disk keeps its address when the vector grows. The installed
  // protocols and the references from Disk depend on that.
  std::vector<std::unique_ptr<FakeDisk>> disks_;
};

TEST_F(StoragePorts, WithoutDisksOrWithAnotherProcessorEveryPortIsNA) {
  EXPECT_EQ(Ports(), AllNa());
  // A disk is present from here on, so the empty lists that follow come from the processor
  // identification alone.
  Disk(CpuSata(0), 0, {u"Vexo SSD", k500GbSectors});
  platform().Board().SetCpuid(0x80000001, 0, 0x00A20F12, 0x20000000, 0, 0);
  EXPECT_EQ(Ports(), AllNa()) << "a processor of none of the kinds";
  platform().Board().SetCpuid(0x80000001, 0, 0x00660F01, 0x10000000, 0, 0);
  EXPECT_EQ(Ports(), AllNa()) << "package type 1";
  // Any pointer but null will do here, so that the test can see it cleared on failure. 7 is the
  // first index past the list.
  CHAR16 *text = reinterpret_cast<CHAR16 *>(1);
  EXPECT_EQ(gBoardInfoTable.GetStoragePortText(7, &text), EFI_INVALID_PARAMETER);
  EXPECT_EQ(text, nullptr);
}

TEST_F(StoragePorts, ProcessorAhciChannelsMapToTheirPortsAndTheM2Slot) {
  Disk(CpuSata(0), 0, {u"Vexo SSD", k500GbSectors});
  Disk(CpuSata(1), 1, {u"Vexo HDD", 3907029168ull, 4096});  // 4 KiB logical sectors
  Disk(CpuSata(4), 4, {u"Old disk", 2000000, 512, false});   // 28-bit addressing only
  // Processor channels 0 and 1 belong to SATA6G_5 and SATA6G_6, and channel 4 to SATA6G_1. Sizes
  // are decimal and cut after one digit: 3907029168 * 4096 bytes are 16003.19 GB and show as
  // 16003.1GB.
  std::vector<std::u16string> want = AllNa();
  want[4] = Sata(5, u"Vexo SSD (500.1GB)");
  want[5] = Sata(6, u"Vexo HDD (16003.1GB)");
  want[0] = Sata(1, u"Old disk (1.0GB)");
  EXPECT_EQ(Ports(), want);

  ActivateM2Straps();
  want[5] = Sata(6, u"N/A");
  want[6] = M2(u"Vexo HDD (16003.1GB)");
  EXPECT_EQ(Ports(), want);
}

TEST_F(StoragePorts, IdeModeCountsTwoDrivesAChannelWithTheMiddleTwoSwapped) {
  SetCpuSataSubClass(1);
  Disk(CpuSata(0), 0, {u"Master0", k500GbSectors}, 0);
  Disk(CpuSata(0), 0, {u"Slave0", k500GbSectors}, 1);
  Disk(CpuSata(1), 1, {u"Master1", k500GbSectors}, 0);
  Disk(CpuSata(1), 1, {u"Slave1", k500GbSectors}, 1);
  // The position is channel * 2 + device, with 1 and 2 exchanged. Slave0 goes from 1 to 2 and
  // becomes SATA6G_3, Master1 goes from 2 to 1 and becomes SATA6G_2, and the outer two stay where
  // they are.
  std::vector<std::u16string> want = AllNa();
  want[0] = Sata(1, u"Master0 (500.1GB)");
  want[2] = Sata(3, u"Slave0 (500.1GB)");
  want[1] = Sata(2, u"Master1 (500.1GB)");
  want[3] = Sata(4, u"Slave1 (500.1GB)");
  EXPECT_EQ(Ports(), want);
}

TEST_F(StoragePorts, ChipsetChannelsAnAtapiDriveOnChannel6AndPortsBeyondTheList) {
  Disk(ChipsetSata(0), 0, {u"Chipset SSD", k500GbSectors});
  Disk(ChipsetSata(6), 6, {u"Vexo DVD", 0, 512, false, true});
  Disk(ChipsetSata(7), 7, {u"Seventh", k500GbSectors});  // chipset channel 7 is port index 7
  Disk(ChipsetSata(9), 9, {u"Ninth", k500GbSectors});    // past the eight-entry table
  std::vector<std::u16string> want = AllNa();
  want[0] = Sata(1, u"Chipset SSD (500.1GB)");
  // Index 6 otherwise belongs to the M.2 slot, but a chipset drive there brings its own label. An
  // ATAPI drive shows no size.
  want[6] = Sata(7, u"Vexo DVD ATAPI");
  EXPECT_EQ(Ports(), want);
}

TEST_F(StoragePorts, AnUnknownChipsetEndsTheScan) {
  hardware->options.chipset.ChipsetId = 0x12341022;
  Disk(ChipsetSata(0), 0, {u"Chipset SSD", k500GbSectors});
  // This disk would show as SATA6G_5 on its own. It is missing too because the whole scan ends,
  // not just the chipset's part.
  Disk(CpuSata(0), 0, {u"Vexo SSD", k500GbSectors});
  EXPECT_EQ(Ports(), AllNa());
  hardware->options.chipset.ChipsetId = 0x43B11022;
  // A bridge number of 0xFF gives the same empty list under another chipset ID.
  hardware->options.chipset.BridgeNumber = 0xFF;
  EXPECT_EQ(Ports(), AllNa());
}

TEST_F(StoragePorts, AFailedIdentifyLeavesNAAndALargerIdentifyIsReadAgain) {
  // The failure costs only this disk its entry, SATA6G_5. The scan goes on to the next one.
  Disk(CpuSata(0), 0, {u"Broken", k500GbSectors}).fails = true;
  // The text can appear only if the scan repeats the call with a buffer of 1024 bytes.
  Disk(CpuSata(1), 1, {u"Big Identify", k500GbSectors}).wantedSize = 1024;
  std::vector<std::u16string> want = AllNa();
  want[5] = Sata(6, u"Big Identify (500.1GB)");
  EXPECT_EQ(Ports(), want);
}

TEST_F(StoragePorts, AnAddOnControllerBehindTheBridgeIsNotListed) {
  hardware->pci.AddFunction(host::PciConfigSpace::Bdf(2, 0, 0), 0x06201B21, 0x0106);
  FakePciIo addOn;
  addOn.protocol.GetLocation = FakePciIo::GetLocation;
  // The controller's path is the front part of the disk's path below, which ties the disk to this
  // controller. It is function 0 behind the bridge, where the chipset's own controller is function
  // 1.
  addOn.path = DevicePathBuilder().PciRoot().Pci(2, 4).Pci(0, 0).Build();
  EFI_HANDLE handle = InstallFakeProtocol(EFI_DEVICE_PATH_PROTOCOL_GUID, addOn.path.data());
  InstallFakeProtocol(EFI_PCI_IO_PROTOCOL_GUID, &addOn.protocol, handle);
  Disk(DevicePathBuilder().PciRoot().Pci(2, 4).Pci(0, 0).Sata(0).Build(), 0, {u"Card disk", k500GbSectors});
  EXPECT_TRUE(IsAddOnStorageController(AsDevicePath(disks_.back()->path)));
  EXPECT_EQ(Ports(), AllNa());
}

}  // namespace
}  // namespace vexo::test
