// PCI configuration space through the board's memory-mapped window: one 4 KiB page per
// function at bus << 20 | device << 15 | function << 12.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

inline constexpr UINT64 kPciConfigWindow = 0xF8000000;

constexpr UINT64 PciConfigAddress(UINT64 Bus, UINT64 Device, UINT64 Function, UINT64 Register) {
  return kPciConfigWindow + (((Bus & 0xFF) << 5 | (Device & 0x1F)) << 3 | (Function & 7)) * 0x1000 + Register;
}

}  // namespace vexo::pages
