// This board's SATA wiring: the controllers by PCI id and location, the strap registers that
// turn a SATA channel into the M.2 slot, and the channel-to-port tables.
#pragma once

#include <uefi/Uefi.h>

#include <array>

namespace vexo {

inline constexpr UINT16 kBoardPortUnknown = 255;
// The M.2 slot has a value of its own: port 6 is also a real SATA port (SATA6G_7).
inline constexpr UINT16 kBoardPortM2 = 0xFE;

inline constexpr std::array<UINT32, 5> kChipsetSataIds = {0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022,
                                                          0x43C81022};
inline constexpr std::array<UINT16, 2> kAhciDeviceIds = {0x7901, 0x7904};

inline constexpr UINT64 kStrapSocSata = 0xFED81676;   // controller at device 0x11
inline constexpr UINT64 kStrapBridgeSata = 0xFED8161A;  // controllers at device 0
inline constexpr UINT64 kStrapM2Slot = 0xFED816D2;
inline constexpr UINT8 kStrapActiveMask = 0x81;  // a strap is active when both bits are clear

inline constexpr std::array<UINT16, 8> kChipsetSataPorts = {0, 1, 4, 5, 2, 3, 6, 7};
inline constexpr std::array<UINT16, 8> kAhciPorts = {4, 5, 4, 5, 0, 0, 0, 0};

// The controller kinds that can carry the M.2 slot: PCI device and function, the strap that
// selects it and the channel the slot takes.
struct M2ControllerKind {
  UINT8 Device;
  UINT8 Function;
  bool NeedsAhciId;
  UINT64 Strap;
  UINT32 M2Channel;
};
inline constexpr std::array<M2ControllerKind, 3> kM2ControllerKinds = {{
    {0x11, 0, false, kStrapSocSata, 1},
    {0x00, 2, true, kStrapBridgeSata, 3},
    {0x00, 0, true, kStrapBridgeSata, 1},
}};

}  // namespace vexo
