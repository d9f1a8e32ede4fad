// The demo board's hardware drivers as the front end reaches them: by GUID through the boot
// services, and configuration space through the MMIO window and the root bridge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BoardModel.h"
#include "PlatformFixture.h"
#include "board/devices/DemoBoardHardware.h"
#include "fwbuild/image/DevicePathBuilder.h"

namespace vexo::test {
namespace {

using host::BoardHardware;

// Each test starts from a fresh SetUp that puts the demo hardware on the platform, then reaches a
// driver through Locate or configuration space through the two MMIO helpers.
class BoardHardwareTest : public PlatformFixture {
 protected:
  void SetUp() override {
    // The base fixture has to run first because platform() is used on the next line. A fatal
    // failure in SetUp makes gtest skip the test body, so no test runs against a half-installed
    // board.
    PlatformFixture::SetUp();
    ASSERT_EQ(board::InstallDemoBoardHardware(platform()), EFI_SUCCESS);
  }
  template <class T>
  T *Locate(const EFI_GUID &guid) {
    // ASSERT_EQ needs a void function, so a failed lookup is only recorded here and iface goes
    // back to the caller as the lookup left it, null to begin with.
    VOID *iface = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&guid), nullptr, &iface), EFI_SUCCESS);
    return static_cast<T *>(iface);
  }
  // Reads 32 bits unless told otherwise and returns them in a UINT64, so a shift such as >> 31
  // leaves just the top bit of the register.
  UINT64 Mmio(UINT64 address, BOARD_BUS_WIDTH width = BoardBusWidth32) {
    return platform().Board().MmioRead(address, width);
  }
  void MmioWrite(UINT64 address, UINT32 value) { platform().Board().MmioWrite(address, BoardBusWidth32, value); }
};

TEST_F(BoardHardwareTest, ClocksAndMemoryAgreeWithTheModulesAndTheCpuNameIsTheBrandString) {
  auto *info = Locate<BOARD_INFO_DATA_PROTOCOL>(BOARD_INFO_DATA_PROTOCOL_GUID);
  // Integer arithmetic: the product is taken before the division, so the check has to round down
  // in the same way as the driver's figure.
  EXPECT_EQ(info->CpuClockMhz, info->ReferenceClock * info->CpuRatio / 10000);
  auto *spd = Locate<MEMORY_SPD_PROTOCOL>(MEMORY_SPD_PROTOCOL_GUID);
  UINT64 total = 0;
  int empty = 0;
  // Slots 0 to 3 exist. An unpopulated one answers EFI_NOT_FOUND and is counted, while slot 4,
  // checked after the loop, is out of range and answers EFI_INVALID_PARAMETER.
  for (UINT8 slot = 0; slot < 4; ++slot) {
    MEMORY_SPD_RECORD record{};
    const EFI_STATUS status = spd->GetModule(slot, &record);
    if (status == EFI_NOT_FOUND) {
      ++empty;
      continue;
    }
    ASSERT_EQ(status, EFI_SUCCESS);
    total += record.SizeMb;
    EXPECT_EQ(record.SpeedMhz, info->MemoryClockMhz);
    EXPECT_NE(record.Text[0], 0);
  }
  EXPECT_EQ(empty, 1);
  // The board's memory size must be the sum over the populated slots, so changing one module means
  // changing the board information with it.
  EXPECT_EQ(total, info->MemorySizeMb);
  MEMORY_SPD_RECORD record{};
  EXPECT_EQ(spd->GetModule(4, &record), EFI_INVALID_PARAMETER);

  auto *cpu = Locate<CPU_NAME_PROTOCOL>(CPU_NAME_PROTOCOL_GUID);
  CPU_NAME_RECORD *name = nullptr;
  ASSERT_EQ(cpu->GetRecord(cpu, 0, &name), EFI_SUCCESS);
  EXPECT_STREQ(name->Name, "Vexo 8-Core Processor");
}

TEST_F(BoardHardwareTest, TemperaturesDriftInPlatformTimeRailsStayNearNominalAndFansTurn) {
  auto *hwm = Locate<HARDWARE_MONITOR_PROTOCOL>(HARDWARE_MONITOR_PROTOCOL_GUID);
  const INT32 first = hwm->GetTemperature(HWM_SENSOR_CPU_TEMPERATURE);
  EXPECT_EQ(hwm->GetTemperature(HWM_SENSOR_CPU_TEMPERATURE), first) << "one instant, one reading";
  // Advance takes microseconds, so this is five seconds of platform time. Without it the reading
  // would stay equal to the first one.
  platform().GetClock().Advance(5'000'000);
  const INT32 later = hwm->GetTemperature(HWM_SENSOR_CPU_TEMPERATURE);
  EXPECT_NE(later, first);
  for (INT32 t : {first, later, hwm->GetTemperature(HWM_SENSOR_BOARD_TEMPERATURE)}) {
    EXPECT_GT(t, 200);
    EXPECT_LT(t, 600);
  }
  struct Rail {
    UINT16 sensor;
    INT32 nominal;
  };
  for (Rail rail : {Rail{HWM_SENSOR_12V, 12000}, Rail{HWM_SENSOR_5V, 5000}, Rail{HWM_SENSOR_3V3, 3300},
                    Rail{HWM_SENSOR_CPU_CORE_VOLTAGE, 1100}}) {
    // The tolerance is 2 percent of nominal in integer arithmetic: 240 for the 12000 rail, 100 for
    // 5000, 66 for 3300 and 22 for 1100.
    EXPECT_NEAR(hwm->GetVoltage(rail.sensor), rail.nominal, rail.nominal / 50) << rail.sensor;
  }
  for (UINT16 fan : {HWM_SENSOR_CPU_FAN, HWM_SENSOR_CHASSIS_FAN1, HWM_SENSOR_CHASSIS_FAN2, HWM_SENSOR_PUMP}) {
    EXPECT_GT(hwm->GetFanSpeed(fan), 500) << fan;
  }
  EXPECT_EQ(hwm->GetFanSpeed(HWM_SENSOR_CHASSIS_FAN3), 0) << "the empty header";
  // A sensor number that the getter does not serve reads 0, the same as a header with no fan, so
  // callers cannot tell the two apart by the value.
  EXPECT_EQ(hwm->GetFanSpeed(0), 0);
  EXPECT_EQ(hwm->GetTemperature(1), 0);
}

TEST_F(BoardHardwareTest, VoltageRegulatorsRunAtTheStoredSettingOrTheirNominalValue) {
  auto *dram = Locate<BOARD_VOLTAGE_PROTOCOL>(DRAM_VOLTAGE_PROTOCOL_GUID);
  UINT64 mv = 0;
  ASSERT_EQ(dram->GetVoltage(&mv), EFI_SUCCESS);
  EXPECT_EQ(mv, 1200u) << "no \"Setup\" stored";

  // The buffer is all zeros except the two bytes at offset 114, so every other setting in it reads
  // as 0. The 0 matters for the second regulator below.
  std::vector<UINT8> setup(443, 0);
  const UINT16 dramSetting = 1350;
  std::memcpy(setup.data() + 114, &dramSetting, 2);
  EFI_GUID guid = {0xec87d643, 0xeba4, 0x4bb5, {0xa1, 0xe5, 0x3f, 0x3e, 0x36, 0xb2, 0x0d, 0xa9}};
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"Setup"), &guid,
                              EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, setup.size(), setup.data()),
            EFI_SUCCESS);
  // This is the same protocol pointer as before the variable was written, so the regulator must
  // look at the stored setting on each call and not only at installation.
  ASSERT_EQ(dram->GetVoltage(&mv), EFI_SUCCESS);
  EXPECT_EQ(mv, 1350u);
  auto *iod = Locate<BOARD_VOLTAGE_PROTOCOL>(VDDG_IOD_VOLTAGE_PROTOCOL_GUID);
  ASSERT_EQ(iod->GetVoltage(&mv), EFI_SUCCESS);
  EXPECT_EQ(mv, 950u) << "Auto (0) runs the rail at its nominal value";
}

TEST_F(BoardHardwareTest, RegistersChipsetAndMemoryProfiles) {
  auto *regs = Locate<BOARD_REGISTER_PROTOCOL>(BOARD_REGISTER_PROTOCOL_GUID);
  // The preset has 0xE in its low four bits, so the masked comparison with 1 cannot pass unless
  // Read really stored something.
  UINT8 value = 0xEE;
  ASSERT_EQ(regs->Read(regs, BOARD_REGISTER_VARIANT, &value), EFI_SUCCESS);
  EXPECT_EQ(value & 0x0F, 1);
  UINT8 ready = 0;
  EXPECT_EQ(regs->Open(regs, &ready), EFI_SUCCESS);
  EXPECT_EQ(regs->Read(regs, BOARD_REGISTER_TEMPERATURE_OFFSET, &value), EFI_SUCCESS);
  // A register number the driver does not know is refused with an error and not answered with a
  // default value.
  EXPECT_EQ(regs->Read(regs, 0x1234, &value), EFI_NOT_FOUND);

  auto *chipset = Locate<CHIPSET_INFO_PROTOCOL>(CHIPSET_INFO_PROTOCOL_GUID);
  const auto *bytes = reinterpret_cast<const UINT8 *>(chipset->Record);
  EXPECT_EQ(bytes[0x1C], 3);
  UINT32 id = 0;
  // Offset 0x26 is not a multiple of four, so the field is copied out instead of being read
  // through a UINT32 pointer.
  std::memcpy(&id, bytes + 0x26, 4);
  EXPECT_EQ(id, 0x43B11022u);

  auto *profile = Locate<MEMORY_PROFILE_PROTOCOL>(MEMORY_PROFILE_PROTOCOL_GUID);
  EXPECT_EQ(profile->GetState(), 3);
  UINT8 selection = 0;
  ASSERT_EQ(profile->GetSelection(&selection), EFI_SUCCESS);
  // 0xFF is the selection reported while no profile is chosen, and it goes together with the name
  // "Disabled".
  EXPECT_EQ(selection, 0xFF);
  EXPECT_EQ(std::u16string(profile->ProfileName), u"Disabled");
  // Select has to update the number and the name together: both are read again below through the
  // protocol pointer located earlier.
  ASSERT_EQ(profile->Select(1), EFI_SUCCESS);
  ASSERT_EQ(profile->GetSelection(&selection), EFI_SUCCESS);
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(std::u16string(profile->ProfileName), u"DDR4-2933 16-17-17-35 1.35V");
}

TEST_F(BoardHardwareTest, ConfigurationSpaceBanksTheDctsAndWaitsForTheExtraRegister) {
  // Addresses are the window base 0xF8000000 plus device << 15, function << 12 and the register.
  // 0xF80C110C is therefore bus 0, device 0x18, function 1, register 0x10C, and the timing
  // registers are in function 2.
  constexpr UINT64 kSelect = 0xF80C110C, kTiming = 0xF80C2200, kTrfc = 0xF80C22A0;
  constexpr UINT64 kExtraIndex = 0xF80C2098, kExtraData = 0xF80C209C;
  MmioWrite(kSelect, 0);
  EXPECT_EQ(Mmio(kTiming) & 0x1F, 16u);
  // The value written to kSelect decides which channel answers at the function 2 addresses, so it
  // must be set before each group of reads; the reads below see the second channel.
  MmioWrite(kSelect, 1);
  EXPECT_EQ(Mmio(kTrfc) >> 16, 350u);
  EXPECT_EQ(Mmio(0xF80C2040), 1u) << "channel B populated";

  // Writing the index starts an access that finishes in platform time. Bit 31 of the same register
  // stays 0 until kExtraReadyMicros have passed, and the data register is read only after that.
  MmioWrite(kExtraIndex, 0x10041);
  EXPECT_EQ(Mmio(kExtraIndex) >> 31, 0u) << "not ready at once";
  platform().GetClock().Advance(host::PciConfigSpace::kExtraReadyMicros);
  EXPECT_EQ(Mmio(kExtraIndex) >> 31, 1u);
  EXPECT_EQ(Mmio(kExtraData), 1u);
  // With the hold on, the ready bit stays clear even after 1,000,000,000 microseconds, which lets
  // a caller's timeout path be exercised.
  platform().Find<BoardHardware>()->pci.HoldExtraReady(true);
  MmioWrite(kExtraIndex, 0x3041);
  platform().GetClock().Advance(1'000'000'000);
  EXPECT_EQ(Mmio(kExtraIndex) >> 31, 0u);

  // Another index and data pair, at registers 0xB8 and 0xBC of device 0: the write selects what
  // the following read returns.
  MmioWrite(0xF80000B8, 0x150200);
  EXPECT_EQ(Mmio(0xF80000BC) & 0x7F, 1u);
  // 0x1F << 15 is 0xF8000, which addresses device 31, function 0, register 0. Nothing is there, so
  // the read gives all ones as on a real bus.
  EXPECT_EQ(Mmio(0xF8000000 + (0x1F << 15)), 0xFFFFFFFFu) << "an absent function";

  auto *root = Locate<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID);
  UINT8 subClass = 0;
  ASSERT_EQ(root->Pci.Read(root, EfiPciWidthUint8, EfiPciAddress(0, 0x11, 0, 0x0A), 1, &subClass), EFI_SUCCESS);
  EXPECT_EQ(subClass, 0x06);
  // Byte 0x19 of a bridge header holds its secondary bus number. Reading it from the bridge keeps
  // the next access correct whichever bus number was assigned.
  UINT8 secondary = 0;
  ASSERT_EQ(root->Pci.Read(root, EfiPciWidthUint8, EfiPciAddress(0, 2, 4, 0x19), 1, &secondary), EFI_SUCCESS);
  EXPECT_EQ(root->Pci.Read(root, EfiPciWidthUint8, EfiPciAddress(secondary, 0, 1, 0x0A), 1, &subClass), EFI_SUCCESS);
  EXPECT_EQ(subClass, 0x06) << "the chipset's SATA function behind the bridge";
}

TEST_F(BoardHardwareTest, EachFunctionHasPciIoAtItsDevicePath) {
  // The Sata node goes beyond the PCI function. LocateDevicePath picks the handle with the longest
  // matching prefix and moves the pointer to the first node left over, which is why a messaging
  // node remains. The pointer refers into this vector, so the vector must stay alive.
  const std::vector<UINT8> path = fwbuild::DevicePathBuilder().PciRoot().Pci(2, 4).Pci(0, 1).Sata(3).Build();
  auto *remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(const_cast<UINT8 *>(path.data()));
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(bs()->LocateDevicePath(const_cast<EFI_GUID *>(&EFI_PCI_IO_PROTOCOL_GUID), &remaining, &handle),
            EFI_SUCCESS);
  EXPECT_EQ(remaining->Type, MESSAGING_DEVICE_PATH) << "the chipset's SATA function behind the bridge matched";
  VOID *iface = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(handle, const_cast<EFI_GUID *>(&EFI_PCI_IO_PROTOCOL_GUID), &iface), EFI_SUCCESS);
  auto *pciIo = static_cast<EFI_PCI_IO_PROTOCOL *>(iface);
  // The starting values differ from the expected bus 2, device 0 and function 1, so each of these
  // three checks needs GetLocation to have written its output.
  UINTN segment = 9, bus = 0, device = 9, function = 0;
  ASSERT_EQ(pciIo->GetLocation(pciIo, &segment, &bus, &device, &function), EFI_SUCCESS);
  EXPECT_EQ(bus, 2u);
  EXPECT_EQ(device, 0u);
  EXPECT_EQ(function, 1u);
  UINT32 id = 0;
  ASSERT_EQ(pciIo->Pci.Read(pciIo, EfiPciIoWidthUint32, 0, 1, &id), EFI_SUCCESS);
  // Register 0 holds the vendor ID in the low half and the device ID in the high half, here 0x1022
  // and 0x43C8.
  EXPECT_EQ(id, 0x43C81022u);
  // Four bytes from 0xFFE would end at 0x1002, beyond the 0x1000 bytes of a function's
  // configuration space, so the whole read is refused.
  EXPECT_EQ(pciIo->Pci.Read(pciIo, EfiPciIoWidthUint32, 0xFFE, 1, &id), EFI_UNSUPPORTED) << "past the function";
}

}  // namespace
}  // namespace vexo::test
