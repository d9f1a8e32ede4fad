// This board's storage wiring as the port list reads it: the processor kinds with their
// SATA controller, the bridge to the chipset, the M.2 channel and its strap; the chipset ids;
// the channel-to-port tables; the configuration offsets of the bus-0 bridges.
#pragma once

#include <uefi/Uefi.h>

#include <array>

namespace vexo::pages {

struct CpuStorageKind {
  UINT32 Signature;  // CPUID 0x80000001 EAX & 0xFFF0F00
  UINT8 SataDevice, SataFunction;
  UINT8 BridgeDevice, BridgeFunction;
  UINT32 M2Channel;
  UINT64 M2Strap;
};

inline constexpr UINT32 kCpuKindMask = 0xFFF0F00;
inline constexpr UINT32 kPackageTypeWanted = 2;  // CPUID 0x80000001 EBX bits 31-28
inline constexpr UINT64 kM2SlotStrap = 0xFED816D2;
inline constexpr UINT8 kStrapInactiveBits = 0x81;

inline constexpr std::array<CpuStorageKind, 3> kCpuStorageKinds = {{
    {0x660F00, 0x11, 0, 2, 4, 1, 0xFED81676},  // A
    {0x800F00, 8, 1, 1, 3, 3, 0xFED8161A},     // B
    {0x810F00, 8, 2, 1, 2, 1, 0xFED8161A},     // C
}};

// The chipsets the list knows, by their PCI id.
inline constexpr std::array<UINT32, 5> kKnownChipsetIds = {0x43B01022, 0x43B11022, 0x43B21022, 0x43B31022,
                                                           0x43C61022};
// The chipset's own SATA functions (device 0 function 1 behind its bridge).
inline constexpr std::array<UINT32, 6> kChipsetSataIds = {0x43B51022, 0x43B61022, 0x43B71022,
                                                          0x43B81022, 0x43C81022, 0x43BD1022};

// Port numbers (1-based) of the AHCI channels behind the chipset and on the processor.
inline constexpr std::array<UINT8, 8> kChipsetChannelPorts = {1, 2, 5, 6, 3, 4, 7, 8};
inline constexpr std::array<UINT8, 8> kCpuChannelPorts = {5, 6, 5, 6, 1, 1, 1, 1};

// Configuration offsets from the window's base of the bus-0 bridges, by bridge number.
inline constexpr std::array<UINT32, 20> kGppBridgeTable = {
    0x11000, 0x12000, 0x13000, 0x14000, 0x15000,                    // device 2 functions 1-5
    0x9000,  0xA000,  0xB000,  0xC000,  0xD000,  0xE000,  0xF000,   // device 1 functions 1-7
    0x19000, 0x1A000, 0x1B000, 0x1C000, 0x1D000, 0x1E000, 0x1F000,  // device 3 functions 1-7
    0x21000,                                                        // device 4 function 1
};
static_assert(kGppBridgeTable[3] == (2u << 15 | 4u << 12), "bridge 3 is device 2 function 4");

}  // namespace vexo::pages
