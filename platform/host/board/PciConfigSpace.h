// PCI configuration space of the simulated board behind the memory-mapped window at
// 0xF8000000 (one 4 KiB page per function: bus << 20 | device << 15 | function << 12).
// Functions not added read all ones. Besides plain bytes the model has the registers the
// memory controller keeps behind selects:
// - D18F1x10C selects the DCT (bit 0) whose bank D18F2x40-x2FC shows;
// - D18F2x98 takes an extra-register index; bit 31 reads 1 once the register is ready (2 us
//   later, or never while HoldExtraReady is set); D18F2x9C reads that register;
// - D0F0xB8/xBC are the index and data of the system management network (SMN).
#pragma once

#include <uefi/BoardBus.h>

#include <array>
#include <map>
#include <vector>

namespace vexo::host {

class BoardModel;
class Clock;

class PciConfigSpace {
 public:
  static constexpr UINT64 kEcamBase = 0xF8000000;
  static constexpr UINT64 kEcamSize = 0x10000000;
  static constexpr UINT64 kExtraReadyMicros = 2;

  PciConfigSpace(BoardModel &board, const Clock &clock);

  static constexpr UINT32 Bdf(UINT8 bus, UINT8 device, UINT8 function) {
    return (UINT32)bus << 8 | (UINT32)(device & 0x1F) << 3 | (function & 7);
  }
  // A function with its id dword and class (class << 8 | sub-class, the word at 0x0A).
  void AddFunction(UINT32 bdf, UINT32 id, UINT16 classWord);
  void SetConfig32(UINT32 bdf, UINT16 offset, UINT32 value);
  void SetConfig8(UINT32 bdf, UINT16 offset, UINT8 value);
  void SetDctRegister(UINT8 dct, UINT16 offset, UINT32 value) { dct_[dct & 1].registers[offset] = value; }
  void SetDctExtra(UINT8 dct, UINT32 index, UINT32 value) { dct_[dct & 1].extra[index] = value; }
  void SetSmn(UINT32 address, UINT32 value) { smn_[address] = value; }
  void HoldExtraReady(bool hold) { holdReady_ = hold; }
  // The functions added, by Bdf, in order.
  std::vector<UINT32> Functions() const;

  // A read or write at an offset from the window's base.
  UINT64 Read(UINT64 offset, BOARD_BUS_WIDTH width);
  void Write(UINT64 offset, BOARD_BUS_WIDTH width, UINT64 value);

 private:
  using Page = std::array<UINT8, 4096>;
  struct DctBank {
    std::map<UINT16, UINT32> registers;
    std::map<UINT32, UINT32> extra;
  };

  UINT32 ReadDword(UINT32 bdf, UINT16 offset);
  void WriteDword(UINT32 bdf, UINT16 offset, UINT32 value);
  UINT8 SelectedDct();

  const Clock &clock_;
  std::map<UINT32, Page> functions_;
  std::array<DctBank, 2> dct_;
  std::map<UINT32, UINT32> smn_;
  UINT32 extraIndex_ = 0;
  UINT64 extraReadyAt_ = 0;
  bool holdReady_ = false;
};

}  // namespace vexo::host
