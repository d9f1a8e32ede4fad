// A fan record's curve on its header, and the PWM/DC switch of each fan in the GPIO dwords.
#include "engine/core/BoardBusAccess.h"
#include "pages/fans/FanProgramming.h"

namespace vexo::pages {
namespace {

constexpr UINT8 kGpioPwm = 2;
constexpr UINT8 kGpioDc = 3;
// Matches the gpioIndex of fan 20 in kFans. It lies outside 0-3, so SetFanControlGpio gives it a
// bit of its own.
constexpr UINT8 kGpioPumpIndex = 5;

UINT8 Byte(UINT32 value) { return (UINT8)value; }

}  // namespace

VOID ProgramFanHeader(const FanRecord &Record, UINT32 Mode, UINT8 StopFlag) {
  const FanDescriptor *fan = FindFan(Record.FanId);
  // Fan 20 has header 0 and ends here, since the register numbers below count from header 1.
  if (fan == nullptr || fan->header == 0) return;
  const UINT8 header = fan->header;
  const UINT32 slot = FanCurveSlot(Mode);
  // FanCurveSlot answers kFanModeCount for a mode of 5 or more, which must not index Curves.
  if (slot == kFanModeCount) return;
  const FAN_CURVE &c = Record.Curves[slot];
  switch ((FanMode)Mode) {
    case FanMode::Standard:
    case FanMode::Silent:
    case FanMode::Turbo:
      if (Record.ControlType == kFanControlDc) {
        WriteDcCurveRegisters(header, Byte(c.X[0]), Byte(c.X[1]), Byte(c.X[2]), Byte(c.Y[0]), Byte(c.Y[1]));
      } else {
        WritePwmCurveRegisters(header, Byte(c.X[0]), Byte(c.X[1]), Byte(c.Y[0]));
      }
      return;
    case FanMode::Manual: {
      // Points go out from the highest down, and the end points 0 and 4 are not sent.
      WriteFanCurveRegisters(header, Byte(c.Y[3]), Byte(c.X[3]), Byte(c.Y[2]), Byte(c.X[2]), Byte(c.Y[1]),
                             Byte(c.X[1]));
      // Fan stop: the fan halts below point 1; the CPU fan never stops.
      const UINT8 stop = StopFlag == 1 && header >= 2 ? Byte(c.X[1]) : FAN_STOP_OFF;
      FAN_HARDWARE_PROTOCOL *hw = LocateFanHardware();
      if (hw != nullptr && hw->WriteRegister != nullptr) {
        // Each header's registers lie 8 apart, so header 3 writes FAN_REG_STOP + 16. The write
        // also happens with FAN_STOP_OFF, which replaces a threshold set earlier.
        hw->WriteRegister(FAN_BANK_CURVE, (UINT8)(FAN_REG_STOP + 8 * (header - 1)), stop);
      }
      return;
    }
    case FanMode::FullSpeed:
      SetFanFullSpeed(header);
      return;
  }
}

VOID SetFanControlGpio(UINT8 GpioIndex, UINT8 Value) {
  if ((GpioIndex > 3 && GpioIndex != kGpioPumpIndex) || (Value != kGpioPwm && Value != kGpioDc)) return;
  const UINT32 bit = 1u << (GpioIndex == kGpioPumpIndex ? 6 : GpioIndex + 2);  // fans 14-17: bits 2-5, 20: bit 6
  // Both dwords hold one bit per fan, so each is read, changed and written back to leave the other
  // fans as they were.
  MmioWrite32(FAN_GPIO_SELECT, MmioRead32(FAN_GPIO_SELECT) | bit);
  const UINT32 dc = MmioRead32(FAN_GPIO_DC);
  MmioWrite32(FAN_GPIO_DC, Value == kGpioDc ? dc | bit : dc & ~bit);
}

VOID ProgramFanCurve(UINT32 FanId, UINT32 ControlType) {
  const FanDescriptor *fan = FindFan(FanId);
  // These checks also make both record pointers below non-null. The copy replaces the whole live
  // record, its mode and curves included.
  if (fan == nullptr || ControlType > kFanControlPwm) return;
  SetFanControlGpio(fan->gpioIndex, ControlType == kFanControlPwm ? kGpioPwm : kGpioDc);
  *LiveFanRecord(FanId) = *FanDefaultRecord(FanId, ControlType);
}

}  // namespace vexo::pages
