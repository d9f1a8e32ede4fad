// The chipset's strap bytes at 0xFED81600-0xFED816FF, read through MMIO: 0x81 inactive, 0
// active (the M.2 slot and SATA channel straps among them). One set per platform, shared by
// the board's hardware and its legacy side.
#pragma once

#include <uefi/BaseTypes.h>

#include <array>

namespace vexo::host {

class Platform;

class FchStraps {
 public:
  static constexpr UINT64 kBase = 0xFED81600;
  static constexpr UINT64 kSize = 0x100;
  static constexpr UINT8 kInactive = 0x81;

  // The platform's straps, mapped on first use.
  static FchStraps &Of(Platform &platform);

  void Set(UINT64 address, UINT8 value);
  UINT8 Get(UINT64 address) const;

 private:
  std::array<UINT8, kSize> bytes_{};
};

}  // namespace vexo::host
