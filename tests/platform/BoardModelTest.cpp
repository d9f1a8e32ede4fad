/*
 * Drives the board model through the bus protocol with port, MMIO, MSR, CPUID and time stamp
 * accesses, and checks the results there or on the host side. The fixture's CMOS helpers turn an
 * index and a value into a pair of port accesses. Several tests call Reboot() between writing and
 * reading, to show which state outlives one platform. Others attach handlers to the model and then
 * reach them over the same bus.
 */
#include "BoardModel.h"
#include "PlatformFixture.h"

#include <uefi/BoardBus.h>

#include <cstring>
#include <string>

namespace vexo::test {
namespace {

class BoardModelTest : public PlatformFixture {
 protected:
  // Looks the protocol up on every call, so a helper used after Reboot() does not work with a
  // pointer obtained before it.
  BOARD_BUS_PROTOCOL *Bus() {
    EFI_GUID guid = VEXO_BOARD_BUS_PROTOCOL_GUID;
    BOARD_BUS_PROTOCOL *bus = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(&guid, nullptr, reinterpret_cast<VOID **>(&bus)), EFI_SUCCESS);
    return bus;
  }
  void WriteCmos(UINT16 indexPort, UINT8 index, UINT8 value) {
    BOARD_BUS_PROTOCOL *bus = Bus();
    // The index must be written first: it selects the byte that the next port then reads or
    // writes.
    bus->IoWrite(bus, indexPort, BoardBusWidth8, index);
    bus->IoWrite(bus, indexPort + 1, BoardBusWidth8, value);
  }
  UINT8 ReadCmos(UINT16 indexPort, UINT8 index) {
    BOARD_BUS_PROTOCOL *bus = Bus();
    bus->IoWrite(bus, indexPort, BoardBusWidth8, index);
    return (UINT8)bus->IoRead(bus, indexPort + 1, BoardBusWidth8);
  }
};

// On the standard port 0x80 | 0x40 loses bit 7 and reaches byte 0x40. The extended port uses all
// eight bits, so 0xC0 is a different byte and the two values do not overwrite each other.
TEST_F(BoardModelTest, CmosBanksAreKeptAcrossPlatforms) {
  WriteCmos(BOARD_PORT_CMOS_INDEX, 0x80 | 0x40, 0xA5);  // NMI-disable bit ignored
  WriteCmos(BOARD_PORT_CMOS_EXT_INDEX, 0xC0, 0x5A);
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_EXT_INDEX, 0x40), 0xA5);  // the same byte through the other bank
  Reboot();
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_INDEX, 0x40), 0xA5);
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_EXT_INDEX, 0xC0), 0x5A);
  EXPECT_EQ(platform().Board().Cmos(0xC0), 0x5A);
}

// The CMOS RTC reads the same clock as GetTime (BCD, 24 hours); a write there sets it, and a
// time set either way is kept across a reboot.
TEST_F(BoardModelTest, TheCmosRtcIsTheClockAndSurvivesAReboot) {
  EFI_TIME set{};
  set.Year = 2031;
  set.Month = 7;
  set.Day = 14;
  set.Hour = 21;
  set.Minute = 5;
  set.Second = 30;
  ASSERT_EQ(rt()->SetTime(&set), EFI_SUCCESS);
  // Each register holds two decimal digits in BCD, so 2031 is split into 0x31 here and 0x20 in the
  // century register, and hour 21 reads as 0x21.
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_INDEX, 0x09), 0x31);  // year
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_INDEX, 0x32), 0x20);  // century
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_INDEX, 0x08), 0x07);
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_INDEX, 0x04), 0x21);
  EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_INDEX, 0x02), 0x05);
  // The value is BCD too: 0x45 means 45 minutes, not 69. The other fields must keep what SetTime
  // gave them.
  WriteCmos(BOARD_PORT_CMOS_INDEX, 0x02, 0x45);  // minutes 45
  Reboot();
  EFI_TIME now{};
  ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Year, 2031);
  EXPECT_EQ(now.Month, 7);
  EXPECT_EQ(now.Day, 14);
  EXPECT_EQ(now.Hour, 21);
  EXPECT_EQ(now.Minute, 45);
}

// A burst of CMOS writes is one save, and nothing written is lost when the boot ends.
TEST_F(BoardModelTest, CmosWritesAreSavedOnceABurst) {
  const std::string file = StorePath() + ".cmos";
  for (UINT8 i = 0; i < 32; ++i) WriteCmos(BOARD_PORT_CMOS_EXT_INDEX, (UINT8)(0x80 + i), i);
  EXPECT_FALSE(std::filesystem::exists(file));  // not yet: the burst is still going on
  // Ending the boot has to write out the pending burst; otherwise the 32 bytes from 0x80 to 0x9F
  // would not be there to read back.
  Reboot();
  for (UINT8 i = 0; i < 32; ++i) EXPECT_EQ(ReadCmos(BOARD_PORT_CMOS_EXT_INDEX, (UINT8)(0x80 + i)), i);
}

TEST_F(BoardModelTest, UnknownHardwareReadsAllOnesAndHandlersExtendIt) {
  // With no handler mapped, a read returns ones in just the width asked for, so 8 bits give 0xFF
  // and 16 bits give 0xFFFF.
  BOARD_BUS_PROTOCOL *bus = Bus();
  EXPECT_EQ(bus->IoRead(bus, 0x2E, BoardBusWidth8), 0xFFu);
  EXPECT_EQ(bus->IoRead(bus, 0x2E, BoardBusWidth16), 0xFFFFu);
  EXPECT_EQ(bus->IoRead(bus, 0x2E, BoardBusWidth32), 0xFFFFFFFFu);
  EXPECT_EQ(bus->MmioRead(bus, 0xFED00000, BoardBusWidth64), ~0ull);
  UINT64 last = 0;
  // MapMmio takes a base and a size, and the handlers get the full address: 0xFED00010 & 0xFFF
  // gives 0x10. The write handler keeps a reference to the local above, so it may only run while
  // this test does.
  platform().Board().MapMmio(0xFED00000, 0x1000,
                             {[](UINT64 address, BOARD_BUS_WIDTH) -> UINT64 { return address & 0xFFF; },
                              [&](UINT64, BOARD_BUS_WIDTH, UINT64 value) { last = value; }});
  // MapPorts takes the first and last port, both included, as the read of 0x2F below shows. The
  // range has no write handler.
  platform().Board().MapPorts(0x2E, 0x2F, {[](UINT16 port, BOARD_BUS_WIDTH) -> UINT64 { return port; }, nullptr});
  EXPECT_EQ(bus->MmioRead(bus, 0xFED00010, BoardBusWidth32), 0x10u);
  bus->MmioWrite(bus, 0xFED00004, BoardBusWidth32, 0x1234);
  EXPECT_EQ(last, 0x1234u);
  EXPECT_EQ(bus->IoRead(bus, 0x2F, BoardBusWidth8), 0x2Fu);

  for (UINT8 code : {0x10, 0x2A}) {
    bus->IoWrite(bus, BOARD_PORT_POST_CODE, BoardBusWidth8, code);
  }
  // Codes are kept in the order they were written to the port.
  EXPECT_EQ(platform().Board().PostCodes(), (std::vector<UINT8>{0x10, 0x2A}));
  // A model-specific register that was not written before reads 0 here, and afterwards returns the
  // value last written.
  EXPECT_EQ(bus->ReadMsr(bus, 0x1B), 0u);
  bus->WriteMsr(bus, 0x1B, 0xFEE00900);
  EXPECT_EQ(bus->ReadMsr(bus, 0x1B), 0xFEE00900u);
}

TEST_F(BoardModelTest, CpuidNamesAnAmdLikeProcessor) {
  BOARD_BUS_PROTOCOL *bus = Bus();
  auto vendor = [&](UINT32 leaf) {
    UINT32 a, b, c, d;
    bus->Cpuid(bus, leaf, 0, &a, &b, &c, &d);
    char text[13] = {};
    // The vendor text comes in the order EBX, EDX, ECX: "Auth", "enti", "cAMD". The thirteenth
    // byte stays zero and ends the string.
    std::memcpy(text, &b, 4);
    std::memcpy(text + 4, &d, 4);
    std::memcpy(text + 8, &c, 4);
    return std::string(text);
  };
  EXPECT_EQ(vendor(0), "AuthenticAMD");
  EXPECT_EQ(vendor(0x80000000), "AuthenticAMD");
  // Three leaves of 16 bytes each fill 48 characters, and the last byte remains as the terminator.
  char brand[49] = {};
  for (UINT32 i = 0; i < 3; ++i) {
    UINT32 regs[4];
    bus->Cpuid(bus, 0x80000002 + i, 0, &regs[0], &regs[1], &regs[2], &regs[3]);
    std::memcpy(brand + 16 * i, regs, 16);
  }
  EXPECT_STREQ(brand, "Vexo 8-Core Processor");
  // The counter follows platform time, so a 1000 microsecond stall can be compared exactly and not
  // within a tolerance.
  UINT64 before = bus->ReadTsc(bus);
  ASSERT_EQ(bs()->Stall(1000), EFI_SUCCESS);
  EXPECT_EQ(bus->ReadTsc(bus) - before, 1'000'000u);  // 1 GHz counter, 1 ms
}

}  // namespace
}  // namespace vexo::test
