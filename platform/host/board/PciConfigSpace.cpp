/*
 * Splits each access to the configuration window into a function number and a register, then
 * serves it a dword at a time. ReadDword and WriteDword decide where a dword lives: in the
 * function's plain page, in the register bank of the selected DCT, in that bank's extra registers
 * or, for reads, in the SMN map. Selects and indexes persist between accesses, so a caller must
 * write the select or index before it touches the data register.
 */
#include "platform/host/board/PciConfigSpace.h"

#include <cstring>

#include "BoardModel.h"
#include "Clock.h"

namespace vexo::host {
namespace {

constexpr UINT32 kSmnHost = PciConfigSpace::Bdf(0, 0, 0);
constexpr UINT32 kDctSelectFunction = PciConfigSpace::Bdf(0, 0x18, 1);
constexpr UINT32 kDramFunction = PciConfigSpace::Bdf(0, 0x18, 2);
constexpr UINT16 kSmnIndex = 0xB8;
constexpr UINT16 kSmnData = 0xBC;
constexpr UINT16 kDctSelect = 0x10C;
constexpr UINT16 kExtraIndex = 0x98;
constexpr UINT16 kExtraData = 0x9C;
constexpr UINT32 kExtraReady = 0x80000000u;

// The index and data pair lies inside the banked range but is left out, because it has its own
// handling. Banked offsets of the DRAM function bypass its page, so bytes set there with
// SetConfig32 are not seen by reads; SetDctRegister is the way in.
bool IsBanked(UINT16 offset) { return offset >= 0x40 && offset < 0x300 && offset != kExtraIndex && offset != kExtraData; }

}  // namespace

PciConfigSpace::PciConfigSpace(BoardModel &board, const Clock &clock) : clock_(clock) {
  // The handlers capture this, so the object must keep its address for as long as the board can
  // call them.
  board.MapMmio(kEcamBase, kEcamSize,
                {[this](UINT64 address, BOARD_BUS_WIDTH width) { return Read(address - kEcamBase, width); },
                 [this](UINT64 address, BOARD_BUS_WIDTH width, UINT64 value) {
                   Write(address - kEcamBase, width, value);
                 }});
}

void PciConfigSpace::AddFunction(UINT32 bdf, UINT32 id, UINT16 classWord) {
  // Adding a function again clears its whole page before the id and class are stored.
  Page &page = functions_[bdf];
  page.fill(0);
  std::memcpy(page.data(), &id, sizeof(id));
  std::memcpy(page.data() + 0x0A, &classWord, sizeof(classWord));
}

void PciConfigSpace::SetConfig32(UINT32 bdf, UINT16 offset, UINT32 value) {
  // Indexing the map creates a zeroed page for a function not added before, which then also shows
  // up in Functions(). The mask aligns the offset down to a dword and keeps the copy inside the
  // page.
  std::memcpy(functions_[bdf].data() + (offset & 0xFFC), &value, sizeof(value));
}

void PciConfigSpace::SetConfig8(UINT32 bdf, UINT16 offset, UINT8 value) { functions_[bdf][offset & 0xFFF] = value; }

std::vector<UINT32> PciConfigSpace::Functions() const {
  std::vector<UINT32> bdfs;
  for (const auto &entry : functions_) bdfs.push_back(entry.first);
  return bdfs;
}

// If the select function was not added, its register reads all ones and bank 1 is chosen.
UINT8 PciConfigSpace::SelectedDct() { return (UINT8)(ReadDword(kDctSelectFunction, kDctSelect) & 1); }

UINT32 PciConfigSpace::ReadDword(UINT32 bdf, UINT16 offset) {
  if (bdf == kDramFunction) {
    if (offset == kExtraIndex) {
      // Readiness is worked out from the clock at each read, so no timer is needed and polling
      // sees bit 31 appear as time passes.
      const bool ready = !holdReady_ && clock_.NowMicros() >= extraReadyAt_;
      return (extraIndex_ & ~kExtraReady) | (ready ? kExtraReady : 0);
    }
    if (offset == kExtraData) {
      const auto &extra = dct_[SelectedDct()].extra;
      auto it = extra.find(extraIndex_ & ~kExtraReady);
      return it == extra.end() ? 0 : it->second;
    }
    if (IsBanked(offset)) {
      const auto &registers = dct_[SelectedDct()].registers;
      auto it = registers.find(offset);
      return it == registers.end() ? 0 : it->second;
    }
  }
  if (bdf == kSmnHost && offset == kSmnData) {
    UINT32 index = 0;
    std::memcpy(&index, functions_[bdf].data() + kSmnIndex, sizeof(index));
    auto it = smn_.find(index);
    return it == smn_.end() ? 0 : it->second;
  }
  auto it = functions_.find(bdf);
  if (it == functions_.end()) return 0xFFFFFFFFu;
  UINT32 value = 0;
  std::memcpy(&value, it->second.data() + offset, sizeof(value));
  return value;
}

void PciConfigSpace::WriteDword(UINT32 bdf, UINT16 offset, UINT32 value) {
  if (bdf == kDramFunction && offset == kExtraIndex) {
    // Bit 31 is status and not part of the index: writing 0x8000000D stores 0x0D, which reads back
    // as 0x0D until the delay has passed and as 0x8000000D afterwards. Each index write restarts
    // the delay.
    extraIndex_ = value & ~kExtraReady;
    extraReadyAt_ = clock_.NowMicros() + kExtraReadyMicros;
    return;
  }
  if (bdf == kDramFunction && offset == kExtraData) {
    dct_[SelectedDct()].extra[extraIndex_] = value;
    return;
  }
  if (bdf == kDramFunction && IsBanked(offset)) {
    dct_[SelectedDct()].registers[offset] = value;
    return;
  }
  auto it = functions_.find(bdf);
  if (it == functions_.end()) return;
  std::memcpy(it->second.data() + offset, &value, sizeof(value));
}

UINT64 PciConfigSpace::Read(UINT64 offset, BOARD_BUS_WIDTH width) {
  const UINT32 bdf = (UINT32)(offset >> 12);
  const UINT16 reg = (UINT16)(offset & 0xFFF);
  UINT64 value = 0;
  for (UINTN i = 0; i < (UINTN)width; ++i) {
    const UINT16 at = (UINT16)((reg + i) & 0xFFF);
    const UINT32 dword = ReadDword(bdf, at & 0xFFC);
    // Picks one byte out of its dword and places it in little-endian order. A 16-bit read at 0x0A
    // takes bytes 2 and 3 of the dword at 0x08, so 0x06040001 gives 0x0604.
    value |= (UINT64)((dword >> (8 * (at & 3))) & 0xFF) << (8 * i);
  }
  return value;
}

void PciConfigSpace::Write(UINT64 offset, BOARD_BUS_WIDTH width, UINT64 value) {
  const UINT32 bdf = (UINT32)(offset >> 12);
  const UINT16 reg = (UINT16)(offset & 0xFFF);
  // An aligned dword goes through whole, so a register with side effects sees one write and not
  // four partial ones.
  if (width == BoardBusWidth32 && (reg & 3) == 0) {
    WriteDword(bdf, reg, (UINT32)value);
    return;
  }
  // Narrower writes merge into the dword they fall in.
  for (UINTN i = 0; i < (UINTN)width; ++i) {
    const UINT16 at = (UINT16)((reg + i) & 0xFFF);
    UINT32 dword = ReadDword(bdf, at & 0xFFC);
    const UINT32 shift = 8 * (at & 3);
    // Writing 0x55 at offset 0x41 gives a shift of 8 and replaces only bits 15-8 of the dword at
    // 0x40.
    dword = (dword & ~(0xFFu << shift)) | (UINT32)((value >> (8 * i)) & 0xFF) << shift;
    WriteDword(bdf, at & 0xFFC, dword);
  }
}

}  // namespace vexo::host
