// The simulated board behind BOARD_BUS_PROTOCOL: I/O ports, MMIO, CPUID, MSRs and the TSC.
// Built in: 256 bytes of CMOS (0x70/0x71 for bytes 0-127 with the NMI bit of the index ignored,
// 0x72/0x73 for all 256), POST codes on 0x80, and the reset control register 0xCF9 (0x06 warm,
// 0x0E cold reset). The RTC bytes of CMOS (0x00-0x09, 0x32) read and set the platform's
// clock. CMOS is saved in its own store file next to the variables, with the RTC's offset: a
// burst of writes once, and whatever is left when the boot ends. Unknown ports and MMIO read
// all ones; host code maps handlers for more hardware.
#pragma once

#include "StoreFile.h"

#include <uefi/BoardBus.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vexo::host {

class Clock;
class StatusCodeLog;

struct PortHandler {
  std::function<UINT64(UINT16 port, BOARD_BUS_WIDTH width)> read;
  std::function<void(UINT16 port, BOARD_BUS_WIDTH width, UINT64 value)> write;
};

struct MmioHandler {
  std::function<UINT64(UINT64 address, BOARD_BUS_WIDTH width)> read;
  std::function<void(UINT64 address, BOARD_BUS_WIDTH width, UINT64 value)> write;
};

class BoardModel {
 public:
  static constexpr size_t kCmosBytes = 256;

  // An empty cmosPath keeps CMOS in memory only.
  BoardModel(Clock &clock, StatusCodeLog &log, const std::string &cmosPath);
  ~BoardModel();
  BoardModel(const BoardModel &) = delete;
  BoardModel &operator=(const BoardModel &) = delete;

  UINT64 IoRead(UINT16 port, BOARD_BUS_WIDTH width);
  void IoWrite(UINT16 port, BOARD_BUS_WIDTH width, UINT64 value);
  UINT64 MmioRead(UINT64 address, BOARD_BUS_WIDTH width);
  void MmioWrite(UINT64 address, BOARD_BUS_WIDTH width, UINT64 value);
  void Cpuid(UINT32 leaf, UINT32 subLeaf, UINT32 *eax, UINT32 *ebx, UINT32 *ecx, UINT32 *edx) const;
  UINT64 ReadMsr(UINT32 index) const;
  void WriteMsr(UINT32 index, UINT64 value) { msrs_[index] = value; }
  UINT64 ReadTsc() const;

  // Later mappings win over earlier ones and over the built-in ports.
  void MapPorts(UINT16 first, UINT16 last, PortHandler handler);
  void MapMmio(UINT64 base, UINT64 size, MmioHandler handler);
  void SetCpuid(UINT32 leaf, UINT32 subLeaf, UINT32 eax, UINT32 ebx, UINT32 ecx, UINT32 edx);

  // As the port reads it (RTC bytes from the clock).
  UINT8 Cmos(UINT8 index) const { return ReadCmos(index); }
  void SetCmos(UINT8 index, UINT8 value);
  // Saves what is not saved yet.
  void FlushCmos();
  const std::vector<UINT8> &PostCodes() const { return postCodes_; }
  // Test hook: the next CMOS save stops after this many bytes, as if the machine died.
  void FailNextCmosWriteAfter(size_t bytes);

  BOARD_BUS_PROTOCOL *Protocol() { return &bus_.protocol; }

 private:
  // The protocol with its owner behind it, so the EFIAPI thunks find the model from This.
  struct Bus {
    BOARD_BUS_PROTOCOL protocol;
    BoardModel *owner;
  };
  struct PortRange {
    UINT16 first, last;
    PortHandler handler;
  };
  struct MmioRange {
    UINT64 base, size;
    MmioHandler handler;
  };

  static BoardModel &From(BOARD_BUS_PROTOCOL *bus);
  static UINT64 EFIAPI IoReadThunk(BOARD_BUS_PROTOCOL *This, UINT16 Port, BOARD_BUS_WIDTH Width);
  static VOID EFIAPI IoWriteThunk(BOARD_BUS_PROTOCOL *This, UINT16 Port, BOARD_BUS_WIDTH Width, UINT64 Value);
  static UINT64 EFIAPI MmioReadThunk(BOARD_BUS_PROTOCOL *This, UINT64 Address, BOARD_BUS_WIDTH Width);
  static VOID EFIAPI MmioWriteThunk(BOARD_BUS_PROTOCOL *This, UINT64 Address, BOARD_BUS_WIDTH Width, UINT64 Value);
  static VOID EFIAPI CpuidThunk(BOARD_BUS_PROTOCOL *This, UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax, UINT32 *Ebx,
                                UINT32 *Ecx, UINT32 *Edx);
  static UINT64 EFIAPI ReadMsrThunk(BOARD_BUS_PROTOCOL *This, UINT32 Index);
  static VOID EFIAPI WriteMsrThunk(BOARD_BUS_PROTOCOL *This, UINT32 Index, UINT64 Value);
  static UINT64 EFIAPI ReadTscThunk(BOARD_BUS_PROTOCOL *This);

  const PortHandler *FindPort(UINT16 port) const;
  const MmioHandler *FindMmio(UINT64 address) const;
  void SaveCmos();
  UINT8 ReadCmos(UINT8 index) const;
  void WriteRtcByte(UINT8 index, UINT8 byte);
  void MarkCmosChanged();

  Clock &clock_;
  StatusCodeLog &log_;
  std::unique_ptr<StoreFile> cmosFile_;
  Bus bus_;
  std::array<UINT8, kCmosBytes> cmos_{};
  UINT8 cmosIndex_ = 0;
  UINT8 cmosExtIndex_ = 0;
  bool cmosDirty_ = false;
  UINT64 cmosDirtySince_ = 0;
  UINT8 resetControl_ = 0;
  std::vector<UINT8> postCodes_;
  std::vector<PortRange> ports_;
  std::vector<MmioRange> mmio_;
  std::map<UINT32, UINT64> msrs_;
  std::map<std::pair<UINT32, UINT32>, std::array<UINT32, 4>> cpuidOverrides_;
};

}  // namespace vexo::host
