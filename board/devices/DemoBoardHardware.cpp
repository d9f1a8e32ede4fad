#include "board/devices/DemoBoardHardware.h"

namespace vexo::board {
namespace {

using host::PciConfigSpace;

constexpr UINT32 Bdf(UINT8 bus, UINT8 device, UINT8 function) { return PciConfigSpace::Bdf(bus, device, function); }

// The memory controller of a two-DCT part: both channels populated, the timings of
// DDR4-2400 16-18-18-38 in the fields the timing readouts decode.
void FillDramController(PciConfigSpace &pci) {
  pci.AddFunction(Bdf(0, 0x18, 1), 0x15711022, 0x0600);
  pci.AddFunction(Bdf(0, 0x18, 2), 0x15721022, 0x0600);
  for (UINT8 dct = 0; dct < 2; ++dct) {
    const UINT32 skew = dct;  // channel B one clock slower on the secondary timings
    pci.SetDctRegister(dct, 0x40, 0x00000001);  // chip select 0 enabled
    pci.SetDctRegister(dct, 0x48, 0x00000001);
    pci.SetDctRegister(dct, 0x94, 1u << 20 | 1u << 15);
    pci.SetDctRegister(dct, 0x200, 16 | 18u << 8 | 18u << 16 | 38u << 24);
    pci.SetDctRegister(dct, 0x204, 56 | (6 + skew) << 8 | 4u << 12 | 10u << 16 | 4u << 24);
    pci.SetDctRegister(dct, 0x208, 0x2F4 | 380u << 20);
    pci.SetDctRegister(dct, 0x20C, 12 | 6u << 8 | 4u << 12 | 420u << 20);
    pci.SetDctRegister(dct, 0x214, 2 | 6u << 8 | 10u << 16);
    pci.SetDctRegister(dct, 0x218, 1 | 4u << 8 | 6u << 16 | 8u << 24 | 1u << 30);
    pci.SetDctRegister(dct, 0x21C, 3u << 8 | 12u << 16 | 5u << 24 | 2u << 28);
    pci.SetDctRegister(dct, 0x220, 2 | 8u << 8);
    pci.SetDctRegister(dct, 0x224, 8 | 5u << 8 | 0x40u << 24);
    pci.SetDctRegister(dct, 0x228, 0x1414);
    pci.SetDctRegister(dct, 0x22C, 18 | 0x20u << 24);
    pci.SetDctRegister(dct, 0x2A0, 350 | 350u << 16);
    // Extra registers behind D18F2x98/x9C: on-die termination and drive-strength codes.
    for (auto [index, code] : {std::pair<UINT32, UINT32>{0x3041, 3}, {0x209041, 7}, {0x4041, 1}, {0x102041, 15},
                               {0x10041, 1}, {0x18041, 4}, {0x1B04D, 5}}) {
      pci.SetDctExtra(dct, index, code);
    }
  }
}

void FillPci(PciConfigSpace &pci) {
  pci.AddFunction(Bdf(0, 0, 0), 0x15761022, 0x0600);  // root complex (SMN index/data)
  pci.AddFunction(Bdf(0, 0x11, 0), 0x79011022, 0x0106);  // SoC AHCI controller
  pci.SetConfig8(Bdf(0, 0x11, 0), 0x09, 0x01);
  // The GPP bridge to the chipset (device 2 function 4) and the chipset's SATA function.
  pci.AddFunction(Bdf(0, 2, 4), 0x15D31022, 0x0604);
  pci.SetConfig8(Bdf(0, 2, 4), 0x19, 2);
  pci.AddFunction(Bdf(2, 0, 1), 0x43C81022, 0x0106);
  FillDramController(pci);
  // The UMC channel flags of the later memory controllers read through SMN: both present.
  pci.SetSmn(0x50200, 0x01);
  pci.SetSmn(0x150200, 0x01);
}

}  // namespace

host::BoardHardwareOptions DemoBoardHardwareOptions() {
  host::BoardHardwareOptions o;
  o.cpuClockMhz = 3600;
  o.referenceClock = 1000;
  o.cpuRatio = 36000;
  const host::DimmModule module{u"VEXO VX4U2400C16-8G", 8192, 2400};
  o.dimms = {module, module, std::nullopt, module};
  o.registers = {{BOARD_REGISTER_VARIANT, 0x01}, {BOARD_REGISTER_TEMPERATURE_OFFSET, 0x00}};
  o.chipset.BridgeNumber = 3;  // the fourth bus-0 bridge: device 2 function 4
  o.chipset.ChipsetId = 0x43B11022;
  o.profileState = 3;
  o.profileNames = {u"DDR4-3200 16-18-18-36 1.35V", u"DDR4-2933 16-17-17-35 1.35V"};
  o.pci = FillPci;
  return o;
}

EFI_STATUS InstallDemoBoardHardware(host::Platform &platform) {
  return host::InstallBoardHardware(platform, DemoBoardHardwareOptions());
}

}  // namespace vexo::board
