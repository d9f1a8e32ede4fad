// Fan tuning on the hardware: a record's curve written to the monitor chip's registers through
// FanHardwareProtocol, the PWM/DC switch in the GPIO dwords, and ApplyFanProfile, which keeps
// the user's choice in the "TavoFan" working copy and programs the fan at once.
#pragma once

#include <uefi/FanHardware.h>
#include <uefi/Uefi.h>

#include "pages/fans/FanRecords.h"

namespace vexo::pages {

// The board's fan controller, located on first need; nullptr when the board has none.
FAN_HARDWARE_PROTOCOL *LocateFanHardware();

// Slope of dy duty steps over dx degrees in steps per degree with three fraction bits,
// saturated to 0-127; 127 when dx is 0.
UINT8 FanSlope(INT32 Dy, INT32 Dx);

// Register sequences of header 1-4 (all values bytes).
VOID WriteDcCurveRegisters(UINT8 Header, UINT8 T0, UINT8 T1, UINT8 T2, UINT8 D0, UINT8 D1);
VOID WritePwmCurveRegisters(UINT8 Header, UINT8 T0, UINT8 T1, UINT8 D0);
VOID WriteFanCurveRegisters(UINT8 Header, UINT8 D3, UINT8 T3, UINT8 D2, UINT8 T2, UINT8 D1, UINT8 T1);
VOID SetFanFullSpeed(UINT8 Header);

// Programs the header of the record's fan with the curve of Mode; the CPU fan takes no stop flag.
VOID ProgramFanHeader(const FanRecord &Record, UINT32 Mode, UINT8 StopFlag);

// GPIO index 0-3 for fans 14-17, 5 for fan 20; value 2 PWM, 3 DC. Anything else does nothing.
VOID SetFanControlGpio(UINT8 GpioIndex, UINT8 Value);

// Switches a fan to DC (0) or PWM (1): the GPIO bit, then the live record := that default.
VOID ProgramFanCurve(UINT32 FanId, UINT32 ControlType);

// A new mode and, for Manual, a new curve (ten values: x[5], y[5]) for a fan: written to the
// "TavoFan" working copy and the records, and programmed on the fan's header.
VOID ApplyFanProfile(UINT32 FanId, UINT32 Mode, const UINT32 *Points, UINT32 PwmFlag, UINT8 StopFlag);

}  // namespace vexo::pages
