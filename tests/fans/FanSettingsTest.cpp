// The fan records built from the fan variables, the manual-curve ordering and what a tuning
// choice writes back to "TavoFan".
#include "FanWorld.h"

namespace vexo::test {
namespace {

using namespace pages;

// Feeds stored fan bytes to LoadFanSettings and ApplyFanProfile and compares the records and the
// bytes that result. Tests write the raw arrays through Block() and fanConfig, load, and then read
// the global records through gFanRecords, LiveFanRecord or FanDefaultRecord. A byte changed after
// a load stays unknown to the records until the next load. The second fixture adds a fan chip and
// loads once in SetUp, so its tests start from filled records and can follow one tuning choice
// into the block, the records and the register log.
class FanSettings : public FanWorld {
 protected:
  void SetUp() override {
    FanWorld::SetUp();
    InstallVariableAccess();
  }
};

// The live type and the mode come from different bytes. The control byte picks PWM or DC, or
// leaves it to the monitor's header, while the profile byte gives the mode. Control 0 overrides
// both: profile 2 still gives PWM and mode 4.
TEST_F(FanSettings, ControlTypeAndModeFromTheBlockAndTheFeatureVariable) {
  struct Case {
    const char *what;
    UINT8 control, profile;
    bool features;
    UINT32 liveType, mode;
  };
  const Case cases[] = {
      {"full speed whatever the profile", 0, 2, true, kFanControlPwm, 4},
      {"type from the monitor: PWM header", 1, 1, true, kFanControlPwm, 1},
      {"type from the monitor without the variable", 1, 1, false, kFanControlDc, 1},
      {"PWM chosen", 2, 3, false, kFanControlPwm, 3},
      {"DC chosen on a PWM header", 3, 0, true, kFanControlDc, 0},
  };
  // All rows run in one fixture, so each has to set or remove everything that it depends on.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.features) {
      const UINT8 features[7] = {0, 0, 1, 0, 0, 0, 0};  // chassis fan 1's header is PWM
      SetVariable(u"SetupHWMFeatures", SETUP_VARIABLE_GUID, features, sizeof(features));
    } else {
      // Size 0 deletes a UEFI variable. Without this the third row would still find the features
      // of the second and read PWM instead of DC. The status is not checked: on the fourth row the
      // variable is already gone.
      rt()->SetVariable(const_cast<CHAR16 *>(u"SetupHWMFeatures"), const_cast<EFI_GUID *>(&SETUP_VARIABLE_GUID), 0, 0,
                        nullptr);
    }
    Block(15)[kBlockControl] = c.control;
    Block(15)[kBlockProfile] = c.profile;
    EXPECT_EQ(LoadFanSettings(), EFI_SUCCESS);
    EXPECT_EQ(gFanRecords[1].ControlType, c.liveType);
    // Both default records take the mode, whichever type is live, so a later switch between DC and
    // PWM finds the same mode.
    EXPECT_EQ(FanDefaultRecord(15, kFanControlDc)->Mode, c.mode);
    EXPECT_EQ(FanDefaultRecord(15, kFanControlPwm)->Mode, c.mode);
    EXPECT_EQ(gFanRecords[1].Mode, c.mode);
  }
}

// A calibrated percent counts only if its flag matches the fan's current type; otherwise the
// minimum is 153 for PWM (60 %) or 51 for DC (20 %). Chassis fan 1 has 40 % for DC but runs on
// PWM, so it gets 153 and not 102. Chassis fan 2 has 30 % for PWM, which would be 76, but runs on
// DC and gets 51.
TEST_F(FanSettings, MinimumDutyFromTheCalibration) {
  const UINT8 percent[4] = {40, 40, 30, 0};
  const UINT32 flags[4] = {1, 2, 1, 0};  // CPU: PWM valid; chassis 1: DC valid; chassis 2: PWM valid
  SetVariable(u"FanCalibrateData", FAN_CALIBRATE_DATA_GUID, percent, sizeof(percent));
  SetVariable(u"FanCalibrateFlag", SETUP_VARIABLE_GUID, flags, sizeof(flags));
  Block(14)[kBlockControl] = kBlockControlPwm;
  Block(15)[kBlockControl] = kBlockControlPwm;  // its calibration is for DC only
  Block(16)[kBlockControl] = kBlockControlDc;   // its calibration is for PWM only
  Block(20)[kBlockControl] = kBlockControlPwm;  // never calibrated
  LoadFanSettings();
  EXPECT_EQ(LiveFanRecord(14)->MinimumDuty, 102u) << "40 % is 102.5, truncated";
  EXPECT_EQ(LiveFanRecord(15)->MinimumDuty, 153u);
  EXPECT_EQ(LiveFanRecord(16)->MinimumDuty, 51u);
  EXPECT_EQ(LiveFanRecord(20)->MinimumDuty, 153u);
  EXPECT_EQ(LiveFanRecord(14)->Curves[4].Y[0], 102u) << "the manual curve starts at the minimum";
}

// A nine-byte curve holds five temperatures and four duties; the fifth duty is not stored and
// reads 255. The Turbo shifts are subtracted from the temperatures and the Silent shifts added,
// after the CPU offset: the second DC point is 40 - 12 = 28, then 23 for Turbo and 33 for Silent.
// The duties don't move.
TEST_F(FanSettings, PresetCurvesWithTheShiftsAndTheCpuOffset) {
  InstallTemperatureOffset(12);
  const UINT8 cpuDc[9] = {10, 40, 55, 70, 80, 50, 90, 140, 200};
  const UINT8 cpuPwm[9] = {20, 45, 60, 70, 80, 60, 100, 160, 220};
  // The CPU's DC curve starts at byte 0 and its PWM curve right behind it at byte 9; the shift
  // rows for DC start at 90 and 100.
  std::copy(std::begin(cpuDc), std::end(cpuDc), fanConfig.begin());
  std::copy(std::begin(cpuPwm), std::end(cpuPwm), fanConfig.begin() + 9);
  const UINT8 turboDc[5] = {15, 5, 5, 5, 5}, silentDc[5] = {0, 5, 5, 5, 5};
  std::copy(std::begin(turboDc), std::end(turboDc), fanConfig.begin() + 90);
  std::copy(std::begin(silentDc), std::end(silentDc), fanConfig.begin() + 100);
  Block(14)[kBlockControl] = kBlockControlDc;
  LoadFanSettings();
  const FanRecord &dc = *FanDefaultRecord(14, kFanControlDc);
  const FanRecord &pwm = *FanDefaultRecord(14, kFanControlPwm);
  auto X = [](const FAN_CURVE &c) { return std::vector<UINT32>(c.X, c.X + 5); };
  auto Y = [](const FAN_CURVE &c) { return std::vector<UINT32>(c.Y, c.Y + 5); };
  EXPECT_EQ(X(dc.Curves[0]), (std::vector<UINT32>{10, 28, 43, 70, 80})) << "offset off t1 and t2";
  EXPECT_EQ(Y(dc.Curves[0]), (std::vector<UINT32>{50, 90, 140, 200, 255}));
  EXPECT_EQ(X(dc.Curves[1]), (std::vector<UINT32>{0, 23, 38, 65, 75})) << "Turbo: 10 - 15 stops at 0";
  EXPECT_EQ(X(dc.Curves[2]), (std::vector<UINT32>{10, 33, 48, 75, 85}));
  EXPECT_EQ(Y(dc.Curves[2]), Y(dc.Curves[0]));
  EXPECT_EQ(X(pwm.Curves[0]), (std::vector<UINT32>{20, 33, 60, 70, 80})) << "PWM: offset off t1 only";
  EXPECT_EQ(X(FanDefaultRecord(15, kFanControlDc)->Curves[0])[1], 0u) << "no offset for the chassis fans";
}

TEST_F(FanSettings, ShortVariablesLeaveTheDefaults) {
  // One byte less than the 110 that FanWorld sets up. The filler would show as 170 in any curve
  // built from it, and the PWM choice below would show in ControlType, so the defaults prove that
  // neither variable was used in part.
  fanConfig.assign(109, 0xAA);
  Block(15)[kBlockControl] = kBlockControlPwm;
  EXPECT_EQ(LoadFanSettings(), EFI_NOT_FOUND);
  const FanRecord &live = *LiveFanRecord(15);
  EXPECT_EQ(live.ControlType, kFanControlDc);
  EXPECT_EQ(live.MinimumDuty, 51u);
  EXPECT_EQ(live.Curves[0].X[0], 0u);
  EXPECT_EQ(live.Curves[3].Y[4], 255u) << "the fixed Full Speed curve";
}

// The second load must reach a consumer that looks the protocol up only once. The single handle
// rules out a second publication, and the values of fan 16, changed between the loads, show that
// the published array itself was rewritten.
TEST_F(FanSettings, RecordsPublishedOnceAndRewrittenInPlace) {
  LoadFanSettings();
  Block(16)[kBlockControl] = kBlockControlPwm;
  Block(16)[kBlockProfile] = 2;
  LoadFanSettings();
  UINTN size = 0;
  // With a size of 0 LocateHandle fails but reports the bytes needed, which gives the number of
  // handles without a buffer.
  EXPECT_EQ(bs()->LocateHandle(ByProtocol, const_cast<EFI_GUID *>(&FAN_RECORD_PROTOCOL_GUID), nullptr, &size, nullptr),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof(EFI_HANDLE)) << "one handle";
  VOID *iface = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&FAN_RECORD_PROTOCOL_GUID), nullptr, &iface), EFI_SUCCESS);
  auto *records = static_cast<FAN_RECORD *>(iface);
  // The array is indexed by fan id minus 14, so the unused ids leave holes that a reader has to
  // skip by their FanId of 0.
  EXPECT_EQ(records[16 - 14].FanId, 16u);
  EXPECT_EQ(records[16 - 14].Mode, 2u);
  EXPECT_EQ(records[16 - 14].ControlType, kFanControlPwm);
  EXPECT_EQ(records[16 - 14].StopAvailable, 1);
  EXPECT_EQ(records[14 - 14].FanId, 14u);
  EXPECT_EQ(records[18 - 14].FanId, 0u) << "ids 18 and 19 are never filled";
}

TEST(FanPoints, ClampKeepsTheManualPointsInOrder) {
  struct Case {
    UINT32 base;
    std::array<UINT32, 5> in, out;
  };
  // The first row lifts 10 to the base of 20. In the second, 80 is cut to 75 and 50 drops to 47,
  // five below 52. In the third the first point returns to the base, and the zeros climb to 5, 10
  // and 15. In the fourth 74 stays, which pushes 72 and 70 down to 69 and 64.
  const Case cases[] = {
      {20, {20, 10, 30, 40, 75}, {20, 20, 30, 40, 75}},
      {0, {0, 50, 52, 80, 75}, {0, 47, 52, 75, 75}},
      {0, {9, 0, 0, 0, 0}, {0, 0, 5, 10, 15}},
      {0, {0, 70, 72, 74, 90}, {0, 64, 69, 74, 75}},
  };
  for (const Case &c : cases) {
    std::array<UINT32, 5> x = c.in;
    ClampFanPoints(x.data(), 75, c.base);
    EXPECT_EQ(x, c.out);
  }
}

TEST(FanPoints, PercentAndDutyConversions) {
  EXPECT_EQ(FanPercentToDuty(40), 102u);
  EXPECT_EQ(FanPercentToDuty(100), 255u);
  EXPECT_EQ(FanPercentToDuty(0), 0u);
  EXPECT_EQ(FanDutyToPercent(153), 60u);
  EXPECT_EQ(FanDutyToPercent(51), 20u);
  EXPECT_EQ(FanDutyToPercent(255), 100u);
  // Profiles 1 and 2 swap places in the curve array, and 4 maps to slot 3, the fixed full-speed
  // curve. Slot 4 holds the manual curve.
  EXPECT_EQ(FanCurveSlot(1), 2u);
  EXPECT_EQ(FanCurveSlot(2), 1u);
  EXPECT_EQ(FanCurveSlot(4), 3u);
}

class FanProfile : public FanSettings {
 protected:
  // The load comes last because it needs the variable access from the base fixture, and
  // ApplyFanProfile works on records that are already filled.
  void SetUp() override {
    FanSettings::SetUp();
    InstallFanChip();
    LoadFanSettings();
  }
};

TEST_F(FanProfile, ManualCurveStoredInTheBlock) {
  // DC on chassis fan 2, minimum 51: y[1] below it, y[3] below it, x[3] past the top.
  const UINT32 points[10] = {0, 30, 50, 80, 75, 51, 20, 128, 40, 255};
  // The ten points are five temperatures followed by five duties; the last two arguments ask for
  // PWM and for fan stop. Here DC is chosen with fan stop set, so the flag must not reach the
  // block.
  ApplyFanProfile(16, 3, points, 0, 1);
  // Points into the fans vector and is read again after the second call, so it relies on that
  // storage staying where it is.
  const UINT8 *b = Block(16);
  EXPECT_EQ(b[kBlockControl], kBlockControlDc);
  EXPECT_EQ(b[kBlockProfile], 3);
  EXPECT_EQ(b[kBlockPoint3Temp], 75) << "x[3] = 80 stored as 75";
  EXPECT_EQ(b[kBlockPoint1TempDc], 30);
  EXPECT_EQ(b[kBlockPoint2TempDc], 50);
  EXPECT_EQ(b[kBlockPoint1DutyDc], 20) << "y[1] below the minimum: the minimum's percent";
  // 128 * 100 / 255 is 50.2, truncated.
  EXPECT_EQ(b[kBlockPoint2DutyDc], 50);
  EXPECT_EQ(b[kBlockPoint3Duty], 100) << "y[3] below the minimum: 100";
  EXPECT_EQ(b[kBlockFanStop], 0) << "the stop flag is PWM's";
  // Only the stored copy is limited to 75; the live record keeps the 80 it was given.
  EXPECT_EQ(LiveFanRecord(16)->Curves[4].X[3], 80u);
  EXPECT_EQ(FanDefaultRecord(16, kFanControlDc)->Curves[4].Y[2], 128u);
  EXPECT_EQ(LiveFanRecord(16)->Mode, 3u);

  const UINT32 pwmPoints[10] = {0, 35, 55, 70, 75, 153, 160, 200, 230, 255};
  ApplyFanProfile(16, 3, pwmPoints, 1, 1);
  EXPECT_EQ(b[kBlockControl], kBlockControlPwm);
  // Points 1 and 2 have separate DC and PWM bytes, the PWM one directly behind the DC one. Point 3
  // has a single pair for both types, so its duty goes from 100 to 90.
  EXPECT_EQ(b[kBlockPoint1TempDc + 1], 35);
  EXPECT_EQ(b[kBlockPoint1TempDc], 30) << "the DC points stay";
  EXPECT_EQ(b[kBlockPoint3Duty], 90);
  EXPECT_EQ(b[kBlockFanStop], 1);
  EXPECT_EQ(LiveFanRecord(16)->StopEnabled, 1);
}

TEST_F(FanProfile, ModesAndFullSpeed) {
  // Set after the load, so that the call has to replace an automatic type with an explicit one. No
  // points are needed for a mode other than manual.
  Block(15)[kBlockControl] = kBlockControlAuto;
  Block(15)[kBlockProfile] = 1;
  ApplyFanProfile(15, 2, nullptr, 1, 0);
  EXPECT_EQ(Block(15)[kBlockControl], kBlockControlPwm);
  EXPECT_EQ(Block(15)[kBlockProfile], 2);
  ApplyFanProfile(15, 4, nullptr, 1, 0);
  EXPECT_EQ(Block(15)[kBlockControl], kBlockControlFull);
  EXPECT_EQ(Block(15)[kBlockProfile], 2) << "the profile is kept";
  EXPECT_EQ(LiveFanRecord(15)->Mode, 4u);
}

TEST_F(FanProfile, TheFifthFanTakesOnlyManualAndIsNeverProgrammed) {
  // A copy of the whole variable, so that a stray write into another fan's block is noticed too.
  const std::vector<UINT8> before = fans;
  ApplyFanProfile(20, 1, nullptr, 1, 0);
  EXPECT_EQ(fans, before);
  EXPECT_EQ(LiveFanRecord(20)->Mode, 4u) << "as loaded";
  const UINT32 points[10] = {20, 30, 40, 60, 75, 153, 170, 200, 220, 255};
  ApplyFanProfile(20, 3, points, 1, 1);
  EXPECT_EQ(Block(20)[kBlockProfile], 3);
  EXPECT_EQ(Block(20)[kBlockFanStop], 1);
  EXPECT_EQ(LiveFanRecord(20)->Curves[4].X[3], 60u);
  // The fixture did install a chip, so an empty log means that the registers were left alone, not
  // that there was nothing to write to.
  EXPECT_TRUE(log.empty()) << "no header";
  // Id 18 has no record; the call has to return without touching one.
  ApplyFanProfile(18, 3, points, 1, 1);
  EXPECT_EQ(LiveFanRecord(18), nullptr);
}

TEST_F(FanProfile, NothingWithoutTheVariableAccess) {
  // Taken away only after the fixture has loaded, so the records exist and the points are valid.
  // The missing access alone has to stop the block write and the register writes.
  UninstallVariableAccess();
  ResetBoardInfoState();
  const UINT32 points[10] = {0, 30, 50, 70, 75, 60, 128, 200, 255, 255};
  ApplyFanProfile(15, 3, points, 0, 0);
  EXPECT_EQ(Block(15)[kBlockProfile], 0);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace vexo::test
