/*
 * Turns the stored fan settings into register values for the fan hardware. StartBoardFans
 * publishes the board's fan data, reads the stored variables or their defaults, and programs four
 * headers; ProgramBoardFanFromSetup programs one header from the setup's cached variables. Both go
 * through ProgramHeader, which chooses PWM or DC, switches the GPIO bits, gets a curve from
 * StoredCurve and hands it to Chip::Program.
 */
#include "board/driver/BoardFanDriver.h"

#include <uefi/BoardBus.h>
#include <uefi/FanHardware.h>

#include <algorithm>
#include <array>
#include <vector>

#include "board/data/BoardVariables.h"
#include "board/data/SetupFields.h"
#include "boot/events/SetupVariableAccess.h"
#include "lib/FanCurvePoints.h"
#include "lib/FanCurveSlope.h"

namespace vexo::board {
namespace {

constexpr EFI_GUID kFanCalibrateDataGuid = {0x948343ac, 0xa700, 0x4fab, {0x91, 0xc1, 0xac, 0x27, 0xc1, 0x6a, 0x0c, 0xc3}};
constexpr UINT32 kVolatile = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
// The CPU fan and the three chassis fans; the pump's block, the fifth in "TavoFan", is not
// programmed here.
constexpr UINT8 kHeaders = 4;
// What the board measured: chassis fan 1 spins up from 30 % on PWM. Which headers are 4-pin
// (PWM) is kHwmFeatures.
constexpr std::array<UINT8, 4> kCalibration = {0, 30, 0, 0};
constexpr std::array<UINT32, 4> kCalibrationFlags = {0, 1, 0, 0};

// Temperatures are in degrees C and duties on a scale of 0 to 255.
struct Curve {
  UINT8 t1, d1, t2, d2, t3, d3;  // start, break and full-speed points
};

class Chip {
 public:
  explicit Chip(FAN_HARDWARE_PROTOCOL *hw) : hw_(hw) {}
  void Set(UINT8 bank, UINT8 reg, UINT8 value) { hw_->WriteRegister(bank, reg, value); }
  UINT8 Get(UINT8 bank, UINT8 reg) {
    UINT8 v = 0;
    hw_->ReadRegister(bank, reg, &v);
    return v;
  }

  // stop: the temperature below which the fan stops, or FAN_STOP_OFF.
  void Program(UINT8 header, const Curve *curve, UINT8 stop) {
    // Headers count from 1. Their registers lie 8 apart in the curve bank and 16 apart in the
    // slope bank, so header 3 uses offsets 16 and 32.
    const UINT8 a = (UINT8)(8 * (header - 1)), b = (UINT8)(16 * (header - 1));
    // Cleared first, so the old slope change is gone before new values arrive, and also when the
    // full-speed branch returns early.
    Set(FAN_BANK_SLOPE, FAN_REG_SLOPE_CHANGE + b, 0);
    Set(FAN_BANK_CURVE, FAN_REG_STOP + a, curve == nullptr ? FAN_STOP_OFF : stop);
    if (curve == nullptr) {  // full speed
      Set(FAN_BANK_CURVE, FAN_REG_START_DUTY + a, 0xFF);
      return;
    }
    const Curve &c = *curve;
    UINT8 s1 = FanCurveSlope(c.d2 - c.d1, c.t2 - c.t1);
    const UINT8 s2 = FanCurveSlope(c.d3 - c.d2, c.t3 - c.t2);
    // The second slope is stored as its increase over the first. A smaller second slope would wrap
    // around in a UINT8, so the branch below replaces both segments. Duties 50, 200, 255 at 30,
    // 50, 70 C rise by 150 and then by 55, and become one line rising 205 over 40 C.
    UINT8 change = (UINT8)(s2 - s1);
    if (s2 < s1) {  // a flatter second segment: one straight one
      s1 = FanCurveSlope(c.d3 - c.d1, c.t3 - c.t1);
      change = 0;
    }
    Set(FAN_BANK_CURVE, FAN_REG_START_TEMP + a, c.t1);
    Set(FAN_BANK_CURVE, FAN_REG_FULL_TEMP + a, c.t3);
    Set(FAN_BANK_CURVE, FAN_REG_START_DUTY + a, c.d1);
    Set(FAN_BANK_CURVE, FAN_REG_SLOPE + a, s1);
    Set(FAN_BANK_SLOPE, FAN_REG_BREAK_TEMP + b, c.t2);
    Set(FAN_BANK_SLOPE, FAN_REG_SLOPE_CHANGE + b, (UINT8)(change | 0x80));
    const UINT8 enable = FanEnableRegister(header);
    Set(FAN_BANK_CURVE, enable, (UINT8)(Get(FAN_BANK_CURVE, enable) | 0x80));
    // The top bit is raised here and dropped on the next line, after all curve registers are
    // written; the other seven bits keep their values.
    Set(FAN_BANK_CURVE, FAN_REG_UPDATE, (UINT8)(Get(FAN_BANK_CURVE, FAN_REG_UPDATE) | 0x80));
    Set(FAN_BANK_CURVE, FAN_REG_UPDATE, (UINT8)(Get(FAN_BANK_CURVE, FAN_REG_UPDATE) & 0x7F));
  }

 private:
  FAN_HARDWARE_PROTOCOL *hw_;
};

// Rounds to the nearest step: 60 % gives 153 and 70 % gives 179. Anything above 100 % is held at
// 255.
UINT8 Duty(UINT8 percent) { return (UINT8)std::min(255, (percent * 255 + 50) / 100); }
// Clamped so that a large decrement stops at 0 instead of wrapping to a high temperature.
UINT8 Shift(int t, int by) { return (UINT8)std::clamp(t + by, 0, 255); }

// The curve of the stored profile: a preset (Standard, Silent, Turbo) or the manual points.
Curve StoredCurve(const UINT8 *block, const UINT8 *config, UINT8 fan, bool pwm) {
  // Each fan has a DC and then a PWM group of nine bytes, five temperatures before four duties.
  // Chassis fan 1 on PWM starts at (2 * 1 + 1) * 9 = 27.
  const UINT8 *g = config + (2 * fan + (pwm ? 1 : 0)) * 9;
  const UINT8 p = pwm ? 1 : 0;
  if (block[1] == 3) {  // the points kept in order as the setup keeps them
    // The fixed ends 0 and 75 enclose the three points. PWM values for points 1 and 2 sit one byte
    // after the DC ones, while point 3 shares one temperature and one duty between both modes.
    UINT32 x[5] = {0, block[11 + p], block[7 + p], block[5], kFanPointTempMax};
    ClampFanPoints(x, kFanPointTempMax, 0);
    return {(UINT8)x[1], Duty(block[13 + p]), (UINT8)x[2], Duty(block[9 + p]), (UINT8)x[3], Duty(block[6])};
  }
  std::array<int, 5> shift{};
  // The ten groups fill bytes 0-89. Turbo's shifts follow at 90 (DC) and 95 (PWM), Silent's at 100
  // and 105.
  const UINT8 *turbo = config + 90 + 5 * p, *silent = config + 100 + 5 * p;
  // Turbo moves the curve to lower temperatures and Silent to higher ones; the CPU fan's DC points
  // 30, 50, 70 become 25, 45, 65 under Turbo. Other profile values leave the preset as it is.
  for (int i = 0; i < 5; ++i) shift[i] = block[1] == 2 ? -turbo[i] : block[1] == 1 ? silent[i] : 0;
  auto t = [&](int i) { return Shift(g[i], shift[i]); };
  // Points 2 and 3 coincide, so a PWM preset is a single rise to full speed.
  if (pwm) return {t(0), g[5], t(1), 255, t(1), 255};
  return {t(0), g[5], t(1), g[6], t(2), 255};
}

std::vector<UINT8> Stored(EFI_RUNTIME_SERVICES *rt, UINT16 index) {
  const BoardVariable &v = kBoardVariables[index];
  std::vector<CHAR16> name(v.name, v.name + std::char_traits<char>::length(v.name) + 1);
  EFI_GUID guid = v.guid;
  std::vector<UINT8> bytes(v.size, 0);
  UINTN size = bytes.size();
  // A variable longer than the table says fails with EFI_BUFFER_TOO_SMALL, so it gets the standard
  // defaults just like a missing or short one.
  if (EFI_ERROR(rt->GetVariable(name.data(), &guid, nullptr, &size, bytes.data())) || size < v.size) {
    return DefaultVariableBytes(index, false);
  }
  return bytes;
}

// The attributes leave out EFI_VARIABLE_NON_VOLATILE, so these values are lost at reset and must
// be published on each start.
VOID Publish(EFI_RUNTIME_SERVICES *rt, const CHAR16 *name, const EFI_GUID &guid, const VOID *data, UINTN size) {
  EFI_GUID copy = guid;
  rt->SetVariable(const_cast<CHAR16 *>(name), &copy, kVolatile, size, const_cast<VOID *>(data));
}

VOID *Locate(EFI_BOOT_SERVICES *bs, const EFI_GUID &guid) {
  EFI_GUID copy = guid;
  VOID *iface = nullptr;
  return EFI_ERROR(bs->LocateProtocol(&copy, nullptr, &iface)) ? nullptr : iface;
}

// One header and its PWM/DC GPIO bit from the fan's "TavoFan" block and "TavoFanConfig".
VOID ProgramHeader(Chip &chip, BOARD_BUS_PROTOCOL *board, UINT8 fan, const UINT8 *block, const UINT8 *config) {
  // Types 2 and 3 force PWM and DC, while 0 and 1 follow the header: with type 1 a chassis fan
  // runs on PWM and the CPU fan on DC.
  const bool pwm = block[0] == 2 || (block[0] <= 1 && FanHeaderIsPwm(fan));
  if (board != nullptr) {
    // Fans 0 to 3 use bits 2 to 5. Both registers are read first and only this fan's bit changes,
    // which leaves the other fans' modes alone.
    const UINT32 bit = 1u << (fan + 2);
    board->MmioWrite(board, FAN_GPIO_SELECT, BoardBusWidth32, board->MmioRead(board, FAN_GPIO_SELECT, BoardBusWidth32) | bit);
    const UINT64 dc = board->MmioRead(board, FAN_GPIO_DC, BoardBusWidth32);
    board->MmioWrite(board, FAN_GPIO_DC, BoardBusWidth32, pwm ? dc & ~bit : dc | bit);
  }
  const Curve curve = StoredCurve(block, config, fan, pwm);
  // Fan stop holds for a chassis fan on PWM with a manual curve: it stops below point 1.
  const bool stops = fan != 0 && pwm && block[kFanProfileByte] == 3 && block[kFanStopByte] == 1;
  chip.Program((UINT8)(fan + 1), block[0] == 0 ? nullptr : &curve, stops ? curve.t1 : FAN_STOP_OFF);
}

}  // namespace

EFI_STATUS StartBoardFans(EFI_SYSTEM_TABLE *SystemTable) {
  EFI_RUNTIME_SERVICES *rt = SystemTable->RuntimeServices;
  // Published before the hardware lookup, so the variables are set even when this returns
  // EFI_NOT_FOUND.
  Publish(rt, u"FanCalibrateData", kFanCalibrateDataGuid, kCalibration.data(), kCalibration.size());
  Publish(rt, u"FanCalibrateFlag", kSetupVariableGuid, kCalibrationFlags.data(), sizeof(kCalibrationFlags));
  Publish(rt, u"SetupHWMFeatures", kSetupVariableGuid, kHwmFeatures.data(), kHwmFeatures.size());

  auto *hw = static_cast<FAN_HARDWARE_PROTOCOL *>(Locate(SystemTable->BootServices, FAN_HARDWARE_PROTOCOL_GUID));
  if (hw == nullptr) return EFI_NOT_FOUND;
  auto *board = static_cast<BOARD_BUS_PROTOCOL *>(Locate(SystemTable->BootServices, VEXO_BOARD_BUS_PROTOCOL_GUID));
  const std::vector<UINT8> fans = Stored(rt, kTavoFanIndex);
  const std::vector<UINT8> config = Stored(rt, kTavoFanConfigIndex);
  Chip chip(hw);
  for (UINT8 fan = 0; fan < kHeaders; ++fan) {
    ProgramHeader(chip, board, fan, fans.data() + fan * kFanBlockBytes, config.data());
  }
  return EFI_SUCCESS;
}

EFI_STATUS ProgramBoardFanFromSetup(EFI_SYSTEM_TABLE *SystemTable, UINT16 Fan) {
  if (Fan >= kHeaders) return EFI_INVALID_PARAMETER;
  EFI_BOOT_SERVICES *bs = SystemTable->BootServices;
  auto *access = static_cast<SetupVariableAccessProtocol *>(Locate(bs, SETUP_VARIABLE_ACCESS_PROTOCOL_GUID));
  auto *hw = static_cast<FAN_HARDWARE_PROTOCOL *>(Locate(bs, FAN_HARDWARE_PROTOCOL_GUID));
  if (access == nullptr || access->FindCachedVariable == nullptr || hw == nullptr) return EFI_NOT_FOUND;
  const EFI_GUID guid = kSetupVariableGuid;
  UINT8 *fans = nullptr, *config = nullptr;
  UINT64 fansSize = 0, configSize = 0;
  // Both sizes are checked before anything is indexed. Unlike at start, a missing or short
  // variable is an error here and does not fall back to defaults.
  if (EFI_ERROR(access->FindCachedVariable(u"TavoFan", &guid, &fans, &fansSize)) || fans == nullptr ||
      fansSize < (UINT64)kFanBlocks * kFanBlockBytes ||
      EFI_ERROR(access->FindCachedVariable(u"TavoFanConfig", &guid, &config, &configSize)) || config == nullptr ||
      configSize < kFanConfigBytes) {
    return EFI_NOT_FOUND;
  }
  Chip chip(hw);
  // The board bus may be null; ProgramHeader then skips the GPIO bits and still programs the
  // curve.
  ProgramHeader(chip, static_cast<BOARD_BUS_PROTOCOL *>(Locate(bs, VEXO_BOARD_BUS_PROTOCOL_GUID)), (UINT8)Fan,
                fans + Fan * kFanBlockBytes, config);
  return EFI_SUCCESS;
}

}  // namespace vexo::board
