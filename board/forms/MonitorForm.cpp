// The Monitor tab: live temperatures and fan speed, the CPU temperature warning, and the
// settings of each fan header, kept in its "TavoFan" block: control type, profile, the manual
// curve's points, fan stop and the low-speed limit the fan readouts warn by.
#include <vector>

#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {
namespace {

constexpr FormStr kFanHeadings[] = {kStrCpuFan, kStrChassisFan1, kStrChassisFan2, kStrChassisFan3};
// The pump's block has no header on this board: nothing drives it, so the tab does not list it.
constexpr UINT16 kListedFans = sizeof(kFanHeadings) / sizeof(kFanHeadings[0]);
static_assert(kListedFans == kFanQuestionBlocks);
constexpr UINT8 kManualProfile = 3;
// What changes the header's curve goes to the board's driver at once, which reprograms the fan
// chip; the low-speed limit only changes the readouts.
constexpr UINT8 kProgramsFan = EFI_IFR_FLAG_CALLBACK;

class FanBlock {
 public:
  FanBlock(FormWriter &w, UINT16 fan) : w_(w), ifr_(w.Ifr()), fan_(fan) {}

  void Write() {
    w_.Subtitle(kFanHeadings[fan_]);
    w_.OneOf(Field(kFanControlByte), Ask(kStrFanControlMode, kStrFanControlModeHelp, kFanControlByte),
             {{kStrFullSpeed, 0}, {kStrAuto, 1}, {kStrPwmMode, 2}, {kStrDcMode, 3}}, kProgramsFan);
    ifr_.SuppressIf().EqIdVal(Id(kFanControlByte), 0);
    w_.OneOf(Field(kFanProfileByte), Ask(kStrFanProfile, kStrFanProfileHelp, kFanProfileByte),
             {{kStrStandard, 0}, {kStrSilent, 1}, {kStrTurbo, 2}, {kStrManual, kManualProfile}}, kProgramsFan);
    ifr_.End();
    // Points 1 and 2 keep a DC and a PWM value; the pair of the type the fan runs as is shown.
    for (bool pwm : {false, true}) {
      SuppressUnlessManual(pwm ? DcTypes() : PwmTypes());
      Point(kFanPoint1TempByte + pwm, kStrFanPoint1Temp, kStrFanPoint1Duty);
      Point(kFanPoint2TempByte + pwm, kStrFanPoint2Temp, kStrFanPoint2Duty);
      ifr_.End();
    }
    SuppressUnlessManual({0});
    Point(kFanPoint3TempByte, kStrFanPoint3Temp, kStrFanPoint3Duty);
    ifr_.End();
    if (fan_ != 0) {  // the CPU header has no stop
      SuppressUnlessManual(DcTypes());
      w_.OneOf(Field(kFanStopByte), Ask(kStrFanStop, kStrFanStopHelp, kFanStopByte),
               {{kStrDisabled, 0}, {kStrEnabled, 1}}, kProgramsFan);
      ifr_.End();
    }
    w_.OneOf(Field(kFanLimitByte), Ask(kStrFanLowLimit, kStrFanLowLimitHelp, kFanLimitByte),
             {{kStrIgnore, 0}, {kStrRpm200, 1}, {kStrRpm300, 2}, {kStrRpm400, 3}, {kStrRpm500, 4}, {kStrRpm600, 5}});
  }

 private:
  SetupField Field(UINT8 byte) const { return FanField(fan_, byte); }
  EFI_QUESTION_ID Id(UINT8 byte) const { return FanQuestionId(fan_, byte); }
  Prompt Ask(FormStr prompt, FormStr help, UINT8 byte) const { return {prompt, help, Id(byte)}; }

  // Control types under which the fan runs as DC, or as PWM (1 follows the header's wiring),
  // each with full speed (0), which has no curve.
  std::vector<UINT16> DcTypes() const {
    return FanHeaderIsPwm(fan_) ? std::vector<UINT16>{0, 3} : std::vector<UINT16>{0, 1, 3};
  }
  std::vector<UINT16> PwmTypes() const {
    return FanHeaderIsPwm(fan_) ? std::vector<UINT16>{0, 1, 2} : std::vector<UINT16>{0, 2};
  }

  // Opens a suppress-if that hides what follows unless the profile is Manual and the control
  // type is none of hiddenTypes.
  void SuppressUnlessManual(const std::vector<UINT16> &hiddenTypes) {
    ifr_.SuppressIf().EqIdValList(Id(kFanControlByte), hiddenTypes);
    ifr_.EqIdVal(Id(kFanProfileByte), kManualProfile).Not().Or();
  }

  // A temperature byte and, two bytes on, its duty in percent (point 3: the byte after it).
  void Point(UINT8 tempByte, FormStr tempPrompt, FormStr dutyPrompt) {
    const UINT8 dutyByte = (UINT8)(tempByte == kFanPoint3TempByte ? kFanPoint3DutyByte : tempByte + 2);
    w_.Numeric(Field(tempByte), Ask(tempPrompt, kStrFanPointHelp, tempByte), 0, kFanPointTempMax, 1, kProgramsFan);
    w_.Numeric(Field(dutyByte), Ask(dutyPrompt, kStrFanPointHelp, dutyByte), 0, 100, 1, kProgramsFan);
  }

  FormWriter &w_;
  fwbuild::IfrBuilder &ifr_;
  UINT16 fan_;
};

}  // namespace

void WriteMonitorForm(FormWriter &w) {
  using namespace setup;
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormMonitor, kStrMonitor);
  // The readouts sit between two labels, where a driver that updates the form puts its own.
  ifr.GuidLabel(kMonitorReadoutsLabel);
  w.Text(kStrCpuTemperature, kStrEmpty);
  w.Text(kStrMotherboardTemperature, kStrEmpty);
  w.Text(kStrCpuFanSpeed, kStrEmpty);
  ifr.GuidLabel(kMonitorReadoutsEndLabel);
  w.OneOf(CpuTempWarning, kStrCpuTempWarning, {{kStrDisabled, 0}, {kStrLevel1, 1}, {kStrLevel2, 2}});
  for (UINT16 fan = 0; fan < kListedFans; ++fan) FanBlock(w, fan).Write();
  ifr.End();
}

}  // namespace vexo::board
