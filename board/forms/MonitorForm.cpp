// The Monitor tab: live temperatures and fan speed, and the fan controls whose driver is asked
// on every change.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {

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
  w.OneOf(CpuFanControl, kStrCpuFanControl, {{kStrDisabled, 0}, {kStrAuto, 1}, {kStrManual, 2}},
          EFI_IFR_FLAG_CALLBACK);
  w.OneOf(ChassisFanControl, kStrChassisFanControl, {{kStrDisabled, 0}, {kStrAuto, 1}, {kStrManual, 2}},
          EFI_IFR_FLAG_CALLBACK);
  ifr.SuppressIf().EqIdVal(kStrCpuFanControl, 0);
  w.Numeric(CpuFanSpeedLow, kStrCpuFanSpeedLow, 0, 1000, 100);
  ifr.End();
  w.OneOf(CpuTempWarning, kStrCpuTempWarning, {{kStrDisabled, 0}, {kStrLevel1, 1}, {kStrLevel2, 2}});
  ifr.End();
}

}  // namespace vexo::board
