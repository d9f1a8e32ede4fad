/*
 * Answers the bus accesses that reach the model through its protocol table. A thunk recovers the
 * model from the table pointer and calls the matching method, which tries a mapped handler first
 * and then the built-in behaviour. CMOS writes split in SetCmos: time bytes go to the clock, other
 * bytes into the array. Changes of the array and of the clock's RTC offset meet in
 * MarkCmosChanged, which decides when FlushCmos writes both to the store. The clock must outlive
 * the model, because the destructor still calls it.
 */
#include "BoardModel.h"

#include "Clock.h"
#include "CpuidTable.h"
#include "Platform.h"
#include "StatusCodeLog.h"
#include "TimeMath.h"

#include <cstdio>
#include <cstring>

namespace vexo::host {
namespace {

// The letters come out in order when the value is stored little-endian: 0x43, "C", is the lowest
// byte.
constexpr UINT32 kStoreKindCmos = 0x534F4D43;  // "CMOS"
constexpr UINT8 kResetWarm = 0x06;
constexpr UINT8 kResetCold = 0x0E;
// The MC146818 RTC registers in CMOS: the time and date bytes, status A and B, the century.
constexpr UINT8 kRtcSeconds = 0x00, kRtcMinutes = 0x02, kRtcHours = 0x04, kRtcWeekday = 0x06, kRtcDay = 0x07,
                kRtcMonth = 0x08, kRtcYear = 0x09, kRtcStatusA = 0x0A, kRtcStatusB = 0x0B, kRtcCentury = 0x32;
// Set in status B, this bit makes the time bytes plain binary; clear, they are BCD. ReadCmos and
// WriteRtcByte both test it, so a byte is decoded the way it would be read.
constexpr UINT8 kStatusBBinary = 0x04;
constexpr UINT8 kStatusBDefault = 0x02;  // 24-hour clock, BCD, as firmware leaves it
// A burst of CMOS writes is saved once: at the first write after this much clock time, and
// when the boot ends.
constexpr UINT64 kCmosSaveDelayNanos = 100'000'000;

bool IsRtcTimeByte(UINT8 index) {
  return index == kRtcSeconds || index == kRtcMinutes || index == kRtcHours || index == kRtcWeekday ||
         index == kRtcDay || index == kRtcMonth || index == kRtcYear || index == kRtcCentury;
}

// Holds two digits, so the value must be 0 to 99: 59 becomes 5 << 4 | 9 = 0x59. FromBcd reverses
// it and does not check the digits: 0x7A gives 7 * 10 + 10 = 80.
UINT8 ToBcd(unsigned value) { return (UINT8)(((value / 10) << 4) | (value % 10)); }
unsigned FromBcd(UINT8 value) { return (value >> 4) * 10u + (value & 0x0F); }

// The width counts bytes: 2 gives (1 << 16) - 1 = 0xFFFF. Eight bytes need their own case, since
// shifting a 64-bit value by 64 is undefined.
UINT64 AllOnes(BOARD_BUS_WIDTH width) {
  return width >= BoardBusWidth64 ? ~0ull : (1ull << (8 * (unsigned)width)) - 1;
}

}  // namespace

// The thunks are listed in the member order of BOARD_BUS_PROTOCOL, and `this` lands in Bus::owner,
// where From looks for it.
BoardModel::BoardModel(Clock &clock, StatusCodeLog &log, const std::string &cmosPath)
    : clock_(clock), log_(log), bus_{{IoReadThunk, IoWriteThunk, MmioReadThunk, MmioWriteThunk, CpuidThunk,
                                      ReadMsrThunk, WriteMsrThunk, ReadTscThunk},
                                     this} {
  if (cmosPath.empty()) {
    return;
  }
  cmosFile_ = std::make_unique<StoreFile>(cmosPath, kStoreKindCmos, log_);
  if (auto payload = cmosFile_->Load()) {
    // The 256 bytes, then (since the RTC is kept) the RTC's offset from its reference clock.
    if (payload->size() == kCmosBytes || payload->size() == kCmosBytes + sizeof(INT64)) {
      std::copy(payload->begin(), payload->begin() + kCmosBytes, cmos_.begin());
      // Stays 0 for a payload of just the 256 bytes, so the RTC then matches its reference clock.
      // The offset is copied with memcpy because the payload bytes need not be aligned for an
      // INT64.
      INT64 offset = 0;
      if (payload->size() > kCmosBytes) std::memcpy(&offset, payload->data() + kCmosBytes, sizeof(offset));
      clock_.SetRtcOffsetSeconds(offset);
    } else {
      log_.Warn("CMOS store " + cmosPath + " has the wrong size; CMOS starts cleared");
    }
  }
  // Registered after the stored offset is restored, so that loading does not itself mark CMOS as
  // changed. Without a store path the constructor has already returned and no callback is set.
  clock_.OnRtcOffsetChange([this](INT64) { MarkCmosChanged(); });
}

BoardModel::~BoardModel() {
  // The callback captures this model, so it is removed before the members go away. The flush then
  // saves a burst that is still waiting.
  clock_.OnRtcOffsetChange(nullptr);
  FlushCmos();
}

// The cast works because protocol is the first member of Bus and so shares its address. It holds
// only for the pointer Protocol() returns; a copied table has no owner behind it.
BoardModel &BoardModel::From(BOARD_BUS_PROTOCOL *bus) { return *reinterpret_cast<Bus *>(bus)->owner; }

// Searches from the newest mapping back, with both ends of a range included. The pointer refers
// into ports_, so it is good only until the next MapPorts.
const PortHandler *BoardModel::FindPort(UINT16 port) const {
  for (auto it = ports_.rbegin(); it != ports_.rend(); ++it) {
    if (port >= it->first && port <= it->last) {
      return &it->handler;
    }
  }
  return nullptr;
}

const MmioHandler *BoardModel::FindMmio(UINT64 address) const {
  for (auto it = mmio_.rbegin(); it != mmio_.rend(); ++it) {
    // Subtracting the base avoids computing base + size, which could wrap for a range at the top
    // of the address space. A range of size 0 matches nothing.
    if (address >= it->base && address - it->base < it->size) {
      return &it->handler;
    }
  }
  return nullptr;
}

UINT64 BoardModel::IoRead(UINT16 port, BOARD_BUS_WIDTH width) {
  // A mapping without a read function falls through to the built-in port, not to an older mapping
  // of the same port. IoWrite treats a missing write function the same way.
  if (const PortHandler *handler = FindPort(port); handler != nullptr && handler->read) {
    return handler->read(port, width) & AllOnes(width);
  }
  switch (port) {
    case BOARD_PORT_CMOS_INDEX:
      return cmosIndex_;
    case BOARD_PORT_CMOS_DATA:
      // The top bit of the index is the NMI bit, so index 0x8F selects byte 0x0F. The stored index
      // keeps the bit and reads back as written.
      return ReadCmos(cmosIndex_ & 0x7F);
    case BOARD_PORT_CMOS_EXT_INDEX:
      return cmosExtIndex_;
    case BOARD_PORT_CMOS_EXT_DATA:
      return ReadCmos(cmosExtIndex_);
    case BOARD_PORT_POST_CODE:
      return postCodes_.empty() ? 0xFF : postCodes_.back();
    case BOARD_PORT_RESET_CONTROL:
      return resetControl_;
    case BOARD_PORT_IO_DELAY:
      clock_.Stall(1);  // timers due meanwhile fire, as on the board
      return AllOnes(width);
    default:
      return AllOnes(width);
  }
}

void BoardModel::IoWrite(UINT16 port, BOARD_BUS_WIDTH width, UINT64 value) {
  if (const PortHandler *handler = FindPort(port); handler != nullptr && handler->write) {
    handler->write(port, width, value & AllOnes(width));
    return;
  }
  // The built-in ports are one byte wide; a wider write keeps its low 8 bits.
  const UINT8 byte = (UINT8)value;
  switch (port) {
    case BOARD_PORT_CMOS_INDEX:
      cmosIndex_ = byte;
      break;
    case BOARD_PORT_CMOS_DATA:
      SetCmos(cmosIndex_ & 0x7F, byte);
      break;
    case BOARD_PORT_CMOS_EXT_INDEX:
      cmosExtIndex_ = byte;
      break;
    case BOARD_PORT_CMOS_EXT_DATA:
      SetCmos(cmosExtIndex_, byte);
      break;
    case BOARD_PORT_POST_CODE:
      postCodes_.push_back(byte);
      break;
    case BOARD_PORT_RESET_CONTROL:
      resetControl_ = byte;
      // The value is stored first, so one that does not reset can be read back: 0x02 is only kept,
      // while a following 0x06 throws. The exception leaves through the thunk and the code that
      // wrote the port, so nothing after that write runs.
      if (byte == kResetWarm || byte == kResetCold) {
        char line[64];
        std::snprintf(line, sizeof(line), "reset through port 0xCF9 (0x%02X)", byte);
        log_.Warn(line);
        throw PlatformReset{byte == kResetCold ? EfiResetCold : EfiResetWarm, EFI_SUCCESS};
      }
      break;
    default:
      break;
  }
}

UINT64 BoardModel::MmioRead(UINT64 address, BOARD_BUS_WIDTH width) {
  if (const MmioHandler *handler = FindMmio(address); handler != nullptr && handler->read) {
    return handler->read(address, width) & AllOnes(width);
  }
  return AllOnes(width);
}

void BoardModel::MmioWrite(UINT64 address, BOARD_BUS_WIDTH width, UINT64 value) {
  if (const MmioHandler *handler = FindMmio(address); handler != nullptr && handler->write) {
    handler->write(address, width, value & AllOnes(width));
  }
}

// An override replaces all four registers for its exact leaf and subleaf. Otherwise the first
// matching table entry is used, and a pair found in neither place reads as zeros.
void BoardModel::Cpuid(UINT32 leaf, UINT32 subLeaf, UINT32 *eax, UINT32 *ebx, UINT32 *ecx, UINT32 *edx) const {
  std::array<UINT32, 4> regs{};
  if (auto it = cpuidOverrides_.find({leaf, subLeaf}); it != cpuidOverrides_.end()) {
    regs = it->second;
  } else {
    for (const auto &entry : kCpuidTable) {
      if (entry.leaf == leaf && entry.subLeaf == subLeaf) {
        regs = {entry.eax, entry.ebx, entry.ecx, entry.edx};
        break;
      }
    }
  }
  if (eax != nullptr) *eax = regs[0];
  if (ebx != nullptr) *ebx = regs[1];
  if (ecx != nullptr) *ecx = regs[2];
  if (edx != nullptr) *edx = regs[3];
}

void BoardModel::SetCpuid(UINT32 leaf, UINT32 subLeaf, UINT32 eax, UINT32 ebx, UINT32 ecx, UINT32 edx) {
  cpuidOverrides_[{leaf, subLeaf}] = {eax, ebx, ecx, edx};
}

// An MSR that was not written reads as 0, and the lookup adds no entry to the map.
UINT64 BoardModel::ReadMsr(UINT32 index) const {
  auto it = msrs_.find(index);
  return it == msrs_.end() ? 0 : it->second;
}

UINT64 BoardModel::ReadTsc() const { return clock_.ReadTsc(); }

void BoardModel::MapPorts(UINT16 first, UINT16 last, PortHandler handler) {
  ports_.push_back(PortRange{first, last, std::move(handler)});
}

void BoardModel::MapMmio(UINT64 base, UINT64 size, MmioHandler handler) {
  mmio_.push_back(MmioRange{base, size, std::move(handler)});
}

// Status A hides bit 7, the update-in-progress flag, so code polling for it to clear goes on at
// once. A status B of zero, as in cleared CMOS, reads as the default. Time bytes come from the
// clock and not from cmos_.
UINT8 BoardModel::ReadCmos(UINT8 index) const {
  if (index == kRtcStatusA) return (UINT8)(cmos_[index] & 0x7F);  // never mid-update
  if (index == kRtcStatusB) return cmos_[index] != 0 ? cmos_[index] : kStatusBDefault;
  if (!IsRtcTimeByte(index)) return cmos_[index];
  EFI_TIME now{};
  clock_.GetTime(&now, nullptr);
  unsigned value = 0;
  switch (index) {
    case kRtcSeconds: value = now.Second; break;
    case kRtcMinutes: value = now.Minute; break;
    case kRtcHours: value = now.Hour; break;
    // Day 0 is 1 January 1900, a Monday: (0 + 1) % 7 + 1 = 2. Six days later (6 + 1) % 7 + 1 = 1,
    // a Sunday.
    case kRtcWeekday: value = (unsigned)((SecondsSince1900(now) / 86400 + 1) % 7) + 1; break;  // 1 Sunday
    case kRtcDay: value = now.Day; break;
    case kRtcMonth: value = now.Month; break;
    case kRtcYear: value = now.Year % 100; break;
    default: value = now.Year / 100; break;
  }
  // This inner call ends at once, because status B is handled before the time bytes are looked at.
  return (ReadCmos(kRtcStatusB) & kStatusBBinary) != 0 ? (UINT8)value : ToBcd(value);
}

// A time or date byte written sets the RTC (the clock keeps running from there).
void BoardModel::WriteRtcByte(UINT8 index, UINT8 byte) {
  // Replaces one field of the current time and sets the whole time again. Each byte therefore
  // counts on its own, and a step that makes a date the clock refuses is dropped with a warning,
  // even if the next byte would complete it.
  EFI_TIME now{};
  clock_.GetTime(&now, nullptr);
  const unsigned value = (ReadCmos(kRtcStatusB) & kStatusBBinary) != 0 ? byte : FromBcd(byte);
  switch (index) {
    case kRtcSeconds: now.Second = (UINT8)value; break;
    case kRtcMinutes: now.Minute = (UINT8)value; break;
    case kRtcHours: now.Hour = (UINT8)value; break;
    case kRtcDay: now.Day = (UINT8)value; break;
    case kRtcMonth: now.Month = (UINT8)value; break;
    // Year and century each keep the other half: in 2025, writing year 30 gives 2030, and writing
    // century 21 gives 2125.
    case kRtcYear: now.Year = (UINT16)(now.Year / 100 * 100 + value); break;
    case kRtcCentury: now.Year = (UINT16)(value * 100 + now.Year % 100); break;
    default: return;  // the weekday follows the date
  }
  now.Nanosecond = 0;
  if (EFI_ERROR(clock_.SetTime(&now))) log_.Warn("CMOS RTC write of an invalid time ignored");
}

void BoardModel::SetCmos(UINT8 index, UINT8 value) {
  if (IsRtcTimeByte(index)) {
    WriteRtcByte(index, value);
    return;
  }
  // Writing the value already there does not start a burst or trigger a save.
  if (cmos_[index] == value) {
    return;
  }
  cmos_[index] = value;
  MarkCmosChanged();
}

// No timer runs here: the first change only notes the time, and a later change does the saving.
// With changes at 0, 40 and 120 ms, the third saves all of them; a lone change waits for
// FlushCmos.
void BoardModel::MarkCmosChanged() {
  const UINT64 now = clock_.NowNanos();
  if (!cmosDirty_) {
    cmosDirty_ = true;
    cmosDirtySince_ = now;
    return;
  }
  if (now - cmosDirtySince_ >= kCmosSaveDelayNanos) FlushCmos();
}

void BoardModel::FlushCmos() {
  if (!cmosDirty_) return;
  // Cleared before the save, so a failed save is logged and not tried again until another change
  // marks CMOS.
  cmosDirty_ = false;
  SaveCmos();
}

void BoardModel::FailNextCmosWriteAfter(size_t bytes) {
  if (cmosFile_) {
    cmosFile_->FailNextSaveAfter(bytes);
  }
}

// Battery-backed on a real board: every change is kept at once.
void BoardModel::SaveCmos() {
  if (!cmosFile_) return;
  // Must match what the constructor accepts: 256 bytes, then the 8-byte offset in host byte order.
  // The time survives through that offset; the time slots of cmos_ are not updated by RTC writes.
  std::vector<UINT8> payload(cmos_.begin(), cmos_.end());
  const INT64 offset = clock_.RtcOffsetSeconds();
  const auto *bytes = reinterpret_cast<const UINT8 *>(&offset);
  payload.insert(payload.end(), bytes, bytes + sizeof(offset));
  if (EFI_ERROR(cmosFile_->Save(payload))) {
    log_.Warn("CMOS store write failed");
  }
}

// The thunks are static so that they fit the table's plain function pointers; each finds its model
// from This.
UINT64 EFIAPI BoardModel::IoReadThunk(BOARD_BUS_PROTOCOL *This, UINT16 Port, BOARD_BUS_WIDTH Width) {
  return From(This).IoRead(Port, Width);
}
VOID EFIAPI BoardModel::IoWriteThunk(BOARD_BUS_PROTOCOL *This, UINT16 Port, BOARD_BUS_WIDTH Width, UINT64 Value) {
  From(This).IoWrite(Port, Width, Value);
}
UINT64 EFIAPI BoardModel::MmioReadThunk(BOARD_BUS_PROTOCOL *This, UINT64 Address, BOARD_BUS_WIDTH Width) {
  return From(This).MmioRead(Address, Width);
}
VOID EFIAPI BoardModel::MmioWriteThunk(BOARD_BUS_PROTOCOL *This, UINT64 Address, BOARD_BUS_WIDTH Width,
                                       UINT64 Value) {
  From(This).MmioWrite(Address, Width, Value);
}
VOID EFIAPI BoardModel::CpuidThunk(BOARD_BUS_PROTOCOL *This, UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax, UINT32 *Ebx,
                                   UINT32 *Ecx, UINT32 *Edx) {
  From(This).Cpuid(Leaf, SubLeaf, Eax, Ebx, Ecx, Edx);
}
UINT64 EFIAPI BoardModel::ReadMsrThunk(BOARD_BUS_PROTOCOL *This, UINT32 Index) { return From(This).ReadMsr(Index); }
VOID EFIAPI BoardModel::WriteMsrThunk(BOARD_BUS_PROTOCOL *This, UINT32 Index, UINT64 Value) {
  From(This).WriteMsr(Index, Value);
}
UINT64 EFIAPI BoardModel::ReadTscThunk(BOARD_BUS_PROTOCOL *This) { return From(This).ReadTsc(); }

}  // namespace vexo::host
