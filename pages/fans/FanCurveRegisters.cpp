// The monitor chip's curve registers: header n's bank-0 block at 0x60 + 8k and bank-2 block
// at 0x10 + 16k (k = n - 1), its enable bit, and the update pulse that makes a curve take.
#include "engine/core/EngineGlobals.h"
#include "lib/FanCurveSlope.h"
#include "pages/board/BoardInfoState.h"
#include "pages/fans/FanProgramming.h"

namespace vexo::pages {
namespace {

constexpr UINT8 kSlopeMax = 0x7F;
constexpr UINT8 kSlopeChangeBit = 0x80;
constexpr UINT8 kBit7 = 0x80;

// Without the protocol or its write routine the write is dropped silently, so callers get no sign
// of failure.
VOID Write(UINT8 bank, UINT8 reg, UINT8 value) {
  FAN_HARDWARE_PROTOCOL *hw = LocateFanHardware();
  if (hw != nullptr && hw->WriteRegister != nullptr) hw->WriteRegister(bank, reg, value);
}

// Gives 0 when there is no read routine, so a read-modify-write then starts from 0.
UINT8 Read(UINT8 bank, UINT8 reg) {
  FAN_HARDWARE_PROTOCOL *hw = LocateFanHardware();
  UINT8 value = 0;
  if (hw != nullptr && hw->ReadRegister != nullptr) hw->ReadRegister(bank, reg, &value);
  return value;
}

// Headers count from 1: header 3 adds 16 to a bank-0 register and 32 to a bank-2 one. The header
// must have passed ValidHeader, since 0 would step back into lower registers.
UINT8 CurveReg(UINT8 header, UINT8 reg) { return (UINT8)(reg + 8 * (header - 1)); }
UINT8 SlopeReg(UINT8 header, UINT8 reg) { return (UINT8)(reg + 16 * (header - 1)); }

// Zeroes the segments these curves do not use, so that values from an earlier curve do not remain
// there.
VOID ClearLaterSegments(UINT8 header) {
  Write(FAN_BANK_SLOPE, SlopeReg(header, FAN_REG_SEGMENT4), 0);
  Write(FAN_BANK_SLOPE, SlopeReg(header, FAN_REG_SEGMENT5), 0);
}

// Sets the header's enable bit, then pulses bit 7 of the update register.
VOID EnableAndLatch(UINT8 header) {
  const UINT8 enable = FanEnableRegister(header);
  Write(FAN_BANK_CURVE, enable, (UINT8)(Read(FAN_BANK_CURVE, enable) | kBit7));
  // The bit goes up and then down while the other bits are kept: 0x05 becomes 0x85 and then 0x05
  // again. The pulse must follow the curve writes, as it is what makes them take.
  Write(FAN_BANK_CURVE, FAN_REG_UPDATE, (UINT8)(Read(FAN_BANK_CURVE, FAN_REG_UPDATE) | kBit7));
  Write(FAN_BANK_CURVE, FAN_REG_UPDATE, (UINT8)(Read(FAN_BANK_CURVE, FAN_REG_UPDATE) & ~kBit7));
}

bool ValidHeader(UINT8 header) { return header >= 1 && header <= 4; }

}  // namespace

// A found protocol is cached, while a failed lookup is tried again at the next call.
FAN_HARDWARE_PROTOCOL *LocateFanHardware() {
  if (gFanState.Hardware == nullptr) {
    gFanState.Hardware = static_cast<FAN_HARDWARE_PROTOCOL *>(LocateBoardProtocol(FAN_HARDWARE_PROTOCOL_GUID));
  }
  return gFanState.Hardware;
}

UINT8 FanSlope(INT32 Dy, INT32 Dx) { return FanCurveSlope(Dy, Dx); }

// Three points (t0, d0), (t1, d1), (t2, 255). A second segment flatter than the first would
// read as a negative change, so the curve becomes one segment from t0 to t2.
VOID WriteDcCurveRegisters(UINT8 Header, UINT8 T0, UINT8 T1, UINT8 T2, UINT8 D0, UINT8 D1) {
  if (!ValidHeader(Header)) return;
  // The old slope change is cleared before the new points go in and the new one is written after
  // them, so that the old change is not paired with a half-written curve.
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SLOPE_CHANGE), 0);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_STOP), FAN_STOP_OFF);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_START_TEMP), T0);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_FULL_TEMP), T2);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_START_DUTY), D0);
  UINT8 s1 = FanSlope((INT32)D1 - D0, (INT32)T1 - T0);
  const UINT8 s2 = FanSlope(255 - (INT32)D1, (INT32)T2 - T1);
  // Wraps when s2 is smaller, for example 30 - 40 becomes 246; the branch below then replaces it
  // with 0.
  UINT8 change = (UINT8)(s2 - s1);
  if (s2 < s1) {
    // With points (30, 100), (60, 200), (80, 255) the first part rises 100 over 30 and the second
    // 55 over 20, which is flatter. The single segment then rises 155 over 50.
    s1 = FanSlope(255 - (INT32)D0, (INT32)T2 - T0);
    change = 0;
  }
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_SLOPE), (UINT8)(s1 & kSlopeMax));
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_SLOPE_HIGH), 0);
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_BREAK_TEMP), T1);
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SEGMENT3), 0);
  // Bit 7 is set even when the change is 0; the slope then simply carries on past the break
  // temperature.
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SLOPE_CHANGE), (UINT8)(change | kSlopeChangeBit));
  ClearLaterSegments(Header);
  EnableAndLatch(Header);
}

// Two points (t0, d0), (t1, 255).
VOID WritePwmCurveRegisters(UINT8 Header, UINT8 T0, UINT8 T1, UINT8 D0) {
  if (!ValidHeader(Header)) return;
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_STOP), FAN_STOP_OFF);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_START_TEMP), T0);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_FULL_TEMP), T1);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_START_DUTY), D0);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_SLOPE),
        (UINT8)(FanSlope(255 - (INT32)D0, (INT32)T1 - T0) & kSlopeMax));
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_SLOPE_HIGH), 0);
  // A plain 0 without bit 7, unlike the three-point curves, because this curve has no break.
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SLOPE_CHANGE), 0);
  ClearLaterSegments(Header);
  EnableAndLatch(Header);
}

// The manual points (t1, d1), (t2, d2), (t3, d3); the caller writes the stop register after.
VOID WriteFanCurveRegisters(UINT8 Header, UINT8 D3, UINT8 T3, UINT8 D2, UINT8 T2, UINT8 D1, UINT8 T1) {
  if (!ValidHeader(Header)) return;
  // Equal or falling temperatures leave no positive run to divide by, so the steepest slope stands
  // in for that segment.
  UINT8 s1 = T2 > T1 ? FanSlope((INT32)D2 - D1, (INT32)T2 - T1) : kSlopeMax;
  const UINT8 s2 = T3 > T2 ? FanSlope((INT32)D3 - D2, (INT32)T3 - T2) : kSlopeMax;
  UINT8 change = (UINT8)(s2 - s1);
  // Merges into one segment as the DC curve does, but ends at d3 rather than 255 and needs t3
  // above t1 for a positive run.
  if (s1 > s2 && T3 > T1) {
    s1 = FanSlope((INT32)D3 - D1, (INT32)T3 - T1);
    change = 0;
  }
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SLOPE_CHANGE), 0);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_START_TEMP), T1);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_FULL_TEMP), T3);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_START_DUTY), D1);
  const UINT8 slopeReg = CurveReg(Header, FAN_REG_SLOPE);
  // Bit 7 of the slope register is read back and kept, whereas the DC and PWM writers clear it.
  Write(FAN_BANK_CURVE, slopeReg, (UINT8)((Read(FAN_BANK_CURVE, slopeReg) & kBit7) | s1));
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_BREAK_TEMP), T2);
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SEGMENT3), 0);
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SLOPE_CHANGE), (UINT8)(change | kSlopeChangeBit));
  ClearLaterSegments(Header);
  EnableAndLatch(Header);
}

// The start duty is already the top value, so nothing is left to rise, and the slope and
// temperature registers stay as they were. The slope change and later segments are cleared so that
// no old break remains.
VOID SetFanFullSpeed(UINT8 Header) {
  if (!ValidHeader(Header)) return;
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_STOP), FAN_STOP_OFF);
  Write(FAN_BANK_CURVE, CurveReg(Header, FAN_REG_START_DUTY), 0xFF);
  Write(FAN_BANK_SLOPE, SlopeReg(Header, FAN_REG_SLOPE_CHANGE), 0);
  ClearLaterSegments(Header);
}

}  // namespace vexo::pages
