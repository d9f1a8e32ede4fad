// The curve register sequences, the slope with its saturation, and the PWM/DC GPIO bits.
#include "FanWorld.h"

namespace vexo::test {
namespace {

using namespace pages;

// Works on a chip that records: log keeps the writes in order as bank, register and value, and
// banks holds the value each register ends with.
class FanRegisters : public FanWorld {
 protected:
  void SetUp() override {
    FanWorld::SetUp();
    InstallFanChip();
  }
};

// The enable bit of the header and the update pulse that end every curve.
std::vector<RegWrite> Latch(UINT8 enableReg) { return {{0, enableReg, 0x80}, {0, 0x0A, 0x80}, {0, 0x0A, 0x00}}; }
std::vector<RegWrite> Join(std::vector<RegWrite> a, const std::vector<RegWrite> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FanRegisters, DcCurveInOrder) {
  WriteDcCurveRegisters(1, 30, 50, 70, 60, 140);
  // Slopes are stored in eighths of a duty step per degree. The first is 80 / 20 = 4, stored as
  // 32; the second is 115 / 20 = 5.75, or 46, and goes to bank 2 as the difference 14 with bit 7
  // set, 0x8E. That register is cleared first and gets its value only after the points are in.
  const std::vector<RegWrite> expected = Join(
      {{2, 0x11, 0}, {0, 0x60, 0x80}, {0, 0x61, 30}, {0, 0x62, 70}, {0, 0x63, 60}, {0, 0x64, 32}, {0, 0x65, 0},
       {2, 0x10, 50}, {2, 0x13, 0}, {2, 0x11, 0x8E}, {2, 0x15, 0}, {2, 0x19, 0}},
      Latch(0x15));
  EXPECT_EQ(log, expected);
}

TEST_F(FanRegisters, FlatterSecondSegmentBecomesOne) {
  // DC: 140 over 20 degrees, then 55 over 20: one segment of 195 over 40 (4.875).
  WriteDcCurveRegisters(2, 30, 50, 70, 60, 200);
  // 195 * 8 / 40 = 39, and 0x80 is a slope change of zero.
  EXPECT_EQ(banks[0][0x6C], 39);
  EXPECT_EQ(banks[2][0x21], 0x80);
  log.clear();
  // Manual: (30, 100) (40, 200) (60, 230): one segment of 130 over 30 (4.25).
  WriteFanCurveRegisters(3, 230, 60, 200, 40, 100, 30);
  // 130 * 8 / 30 = 34.67, cut to 34. The bend temperature is still written, though the slope stays
  // the same there.
  EXPECT_EQ(banks[0][0x74], 34);
  EXPECT_EQ(banks[2][0x31], 0x80);
  EXPECT_EQ(banks[2][0x30], 40);
  EXPECT_EQ(log.back(), (RegWrite{0, 0x0A, 0})) << "ends with the pulse";
  EXPECT_EQ(log[log.size() - 3], (RegWrite{0, 0x17, 0x80})) << "header 3's enable bit";
}

TEST_F(FanRegisters, ManualSlopeKeepsBit7AndEqualTemperaturesSaturate) {
  // Bit 7 shares the slope register and has to survive the write, so it is set beforehand.
  banks[0][0x64] = 0x80;
  WriteFanCurveRegisters(1, 255, 45, 55, 40, 100, 40);  // t2 = t1, then 200 over 5 degrees
  EXPECT_EQ(banks[0][0x64], 0x80 | 127);
  EXPECT_EQ(banks[0][0x61], 40);
  EXPECT_EQ(banks[0][0x62], 45);
  EXPECT_EQ(banks[0][0x63], 100);
  EXPECT_EQ(banks[2][0x11], 0x80) << "both slopes saturated: no change";
}

TEST(FanSlopeValue, ExamplesAndSaturation) {
  struct Case {
    INT32 dy, dx;
    UINT8 value;
  };
  // The value is dy * 8 / dx cut to a whole number, with 127 (15.875 per degree) as the ceiling:
  // 50 over 8 gives 50. A zero dx gives the ceiling and a falling segment 0.
  const Case cases[] = {
      {100, 20, 40}, {50, 8, 50}, {80, 20, 32}, {10, 0, 127},
      {153, 5, 127},  // 30.6 per degree: saturated, not wrapped
      {320, 10, 127},  // exactly 32 per degree would wrap to 0
      {-40, 10, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(FanSlope(c.dy, c.dx), c.value) << c.dy << "/" << c.dx;
}

TEST_F(FanRegisters, HeaderByModeAndStopFlag) {
  FanRecord r = FixedFanRecord(14, kFanControlPwm);
  r.Curves[4] = {{0, 35, 50, 65, 75}, {153, 160, 200, 240, 255}};
  ProgramFanHeader(r, 3, 1);
  // The stop register is written last, so the end of the log shows it.
  EXPECT_EQ(log.back(), (RegWrite{0, 0x60, 0x80})) << "the CPU fan never stops";
  r = FixedFanRecord(15, kFanControlPwm);
  r.Curves[4] = {{0, 35, 50, 65, 75}, {153, 160, 200, 240, 255}};
  ProgramFanHeader(r, 3, 1);
  EXPECT_EQ(log.back(), (RegWrite{0, 0x68, 35})) << "stops below point 1";
  ProgramFanHeader(r, 3, 0);
  EXPECT_EQ(log.back(), (RegWrite{0, 0x68, 0x80}));

  log.clear();
  r.Curves[2] = {{35, 60, 70, 80, 90}, {120, 255, 255, 255, 255}};
  ProgramFanHeader(r, 1, 0);  // Silent: slot 2, PWM's two points
  EXPECT_EQ(banks[0][0x69], 35);
  EXPECT_EQ(banks[0][0x6A], 60);
  EXPECT_EQ(banks[0][0x6B], 120);
  // 5.4 * 8 = 43.2, cut to 43.
  EXPECT_EQ(banks[0][0x6C], 43) << "135 over 25: 5.4";
  log.clear();
  ProgramFanHeader(r, 4, 0);
  // Full speed sets the starting duty to 0xFF and writes no enable bit or update pulse.
  EXPECT_EQ(log, (std::vector<RegWrite>{{0, 0x68, 0x80}, {0, 0x6B, 0xFF}, {2, 0x21, 0}, {2, 0x25, 0}, {2, 0x29, 0}}));
  log.clear();
  ProgramFanHeader(r, 5, 0);
  ProgramFanHeader(FixedFanRecord(20, kFanControlPwm), 0, 0);
  EXPECT_TRUE(log.empty()) << "no mode 5, no header for the fifth fan";
}

TEST_F(FanRegisters, ApplyProgramsTheChosenTypeAtOnce) {
  InstallVariableAccess();
  // Byte 18 is the control byte of fan 15's block; it starts as PWM so that the DC choice below is
  // a real change.
  fans[18] = kBlockControlPwm;
  LoadFanSettings();
  const UINT32 points[10] = {0, 30, 50, 70, 75, 51, 80, 140, 255, 255};
  ApplyFanProfile(15, 3, points, 0, 1);
  EXPECT_EQ(banks[0][0x69], 30);
  EXPECT_EQ(banks[0][0x6A], 70);
  EXPECT_EQ(banks[0][0x6B], 80);
  EXPECT_EQ(log.back(), (RegWrite{0, 0x68, 0x80})) << "DC passes no stop flag";
}

class FanGpio : public FanWorld {};

TEST_F(FanGpio, BitsForDcAndPwm) {
  InstallDemoHardware();
  InstallVariableAccess();
  LoadFanSettings();
  // Opposite starting values make both a set bit and a cleared one visible.
  hardware->fans.gpio = {0, 0xFFFFFFFF};
  ProgramFanCurve(15, kFanControlDc);
  ProgramFanCurve(16, kFanControlPwm);
  ProgramFanCurve(20, kFanControlDc);
  // Fans 15, 16 and 20 own bits 3, 4 and 6. The first word's bit is set for either type; only PWM
  // clears the one in the second word.
  EXPECT_EQ(hardware->fans.gpio[0], (1u << 3) | (1u << 4) | (1u << 6));
  EXPECT_EQ(hardware->fans.gpio[1], ~(1u << 4));
  EXPECT_EQ(LiveFanRecord(16)->ControlType, kFanControlPwm);
  EXPECT_EQ(LiveFanRecord(15)->ControlType, kFanControlDc);
  const auto before = hardware->fans.gpio;
  SetFanControlGpio(4, 3);
  SetFanControlGpio(0, 1);
  ProgramFanCurve(19, kFanControlDc);
  EXPECT_EQ(hardware->fans.gpio, before) << "index 4, value 1 and fan 19 do nothing";
}

}  // namespace
}  // namespace vexo::test
