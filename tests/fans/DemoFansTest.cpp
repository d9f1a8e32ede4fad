// The demo board's fans: the chip's duty from a programmed curve, and a tuning choice that the
// hardware monitor's tachometer follows, kept over a save and a reboot.
#include "FanWorld.h"
#include "board/data/BoardVariables.h"
#include "board/data/SetupFields.h"
#include "board/driver/BoardFanDriver.h"

namespace vexo::test {
namespace {

using namespace pages;

class DemoFans : public FanWorld {
 protected:
  void SetUp() override {
    FanWorld::SetUp();
    InstallDemoHardware();
  }
  // Looks the monitor up on each call, so a reading after Reboot() comes from the protocol
  // installed then.
  INT32 Speed(UINT16 sensor) {
    VOID *iface = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&HARDWARE_MONITOR_PROTOCOL_GUID), nullptr, &iface),
              EFI_SUCCESS);
    return static_cast<HARDWARE_MONITOR_PROTOCOL *>(iface)->GetFanSpeed(sensor);
  }
};

TEST_F(DemoFans, DutyFollowsTheProgrammedCurve) {
  WriteDcCurveRegisters(1, 30, 50, 70, 60, 140);  // 4.0 per degree, then 5.75
  // Between points the duty is interpolated and rounded down: at 60 it is 140 + 10 * 5.75 = 197.5,
  // read as 197. Outside the curve it holds at 60 or 255.
  const std::pair<INT32, UINT32> points[] = {{20, 60}, {30, 60}, {40, 100}, {50, 140}, {60, 197}, {70, 255}, {90, 255}};
  for (auto [celsius, duty] : points) EXPECT_EQ(hardware->fans.DutyAt(1, celsius), duty) << celsius;

  FanRecord r = FixedFanRecord(15, kFanControlPwm);
  r.Curves[4] = {{0, 40, 50, 60, 75}, {153, 160, 200, 240, 255}};
  ProgramFanHeader(r, 3, 1);
  EXPECT_EQ(hardware->fans.DutyAt(2, 39), 0u) << "stopped below point 1";
  // Halfway between (40, 160) and (50, 200).
  EXPECT_EQ(hardware->fans.DutyAt(2, 45), 180u);
  ProgramFanHeader(r, 4, 0);
  EXPECT_EQ(hardware->fans.DutyAt(2, 20), 255u) << "full speed";
}

TEST_F(DemoFans, TuningShowsOnTheTachometerAndSurvivesASaveAndReboot) {
  ASSERT_EQ(board::StartBoardFans(st()), EFI_SUCCESS);  // the board's boot programming
  // LoadFanSettings works from these working copies, so they are filled first.
  fans = board::DefaultVariableBytes(board::kTavoFanIndex, false);
  fanConfig = board::DefaultVariableBytes(board::kTavoFanConfigIndex, false);
  InstallVariableAccess();
  LoadFanSettings();
  ASSERT_EQ(LiveFanRecord(15)->ControlType, kFanControlPwm) << "chassis headers are PWM";

  ApplyFanProfile(15, 1, nullptr, 1, 0);  // Silent
  // Stall takes microseconds: 20 seconds let the speed settle, so the later readings have a steady
  // base.
  bs()->Stall(20'000'000);
  const INT32 silent = Speed(HWM_SENSOR_CHASSIS_FAN1);
  // Five temperatures, then the five duties that belong to them.
  const UINT32 points[10] = {0, 20, 30, 40, 75, 153, 230, 240, 250, 255};
  ApplyFanProfile(15, 3, points, 1, 0);  // Manual, near full from 20 C
  // Read before any time passes, so it must still be near the Silent speed.
  const INT32 atOnce = Speed(HWM_SENSOR_CHASSIS_FAN1);
  bs()->Stall(1'000'000);
  const INT32 spinning = Speed(HWM_SENSOR_CHASSIS_FAN1);
  bs()->Stall(20'000'000);
  const INT32 manual = Speed(HWM_SENSOR_CHASSIS_FAN1);
  EXPECT_LT(atOnce, silent + 50) << "a fan takes time to spin up";
  EXPECT_GT(spinning, atOnce + 100);
  EXPECT_GT(manual, spinning);
  EXPECT_GT(manual, silent + 600) << silent << " -> " << manual;

  VOID *iface = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&FAN_RECORD_PROTOCOL_GUID), nullptr, &iface), EFI_SUCCESS);
  // The published records start at fan 14.
  const FAN_RECORD &published = static_cast<FAN_RECORD *>(iface)[15 - 14];
  EXPECT_EQ(published.Mode, 3u);
  EXPECT_EQ(published.Curves[4].X[1], 20u);

  // The engine's save writes the working copy; the next boot programs the chip from it.
  const std::vector<UINT8> saved = fans;
  SetVariable(u"TavoFan", SETUP_VARIABLE_GUID, saved.data(), saved.size());
  // No profile is applied after this reboot, so the register values below have to come from the
  // stored variable.
  Reboot();
  InstallDemoHardware();
  ASSERT_EQ(board::StartBoardFans(st()), EFI_SUCCESS);
  std::vector<UINT8> stored(90);
  UINTN size = stored.size();
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"TavoFan"), const_cast<EFI_GUID *>(&SETUP_VARIABLE_GUID), nullptr,
                              &size, stored.data()),
            EFI_SUCCESS);
  EXPECT_EQ(stored, saved);
  // Header 2 gets points 1 to 3 of the manual curve: start at 20 C with duty 230, bend at 30 C,
  // full speed at 40 C.
  EXPECT_EQ(hardware->fans.Read(0, 0x69), 20);
  EXPECT_EQ(hardware->fans.Read(0, 0x6A), 40);
  EXPECT_EQ(hardware->fans.Read(0, 0x6B), 230);
  EXPECT_EQ(hardware->fans.Read(2, 0x20), 30);
  // Bit 3 belongs to fan 15: set in the first word and, for PWM, clear in the second.
  EXPECT_EQ(hardware->fans.gpio[0] & (1u << 3), 1u << 3);
  EXPECT_EQ(hardware->fans.gpio[1] & (1u << 3), 0u) << "PWM";
  EXPECT_GT(Speed(HWM_SENSOR_CHASSIS_FAN1), manual - 100);
}

}  // namespace
}  // namespace vexo::test
