// The Tweaker tab (clocks, voltages, tuning mode) and its DRAM timing sub-form. The question
// ids here are those the front end's readouts and default favourites name.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {
namespace {

// Auto or a fixed number of clocks; one-ofs, so the live readout stands beside them.
void Timing(FormWriter &w, const SetupField &field, FormStr prompt) {
  w.OneOf(field, prompt,
          {{kStrAuto, 0}, {kStrClocks14, 14}, {kStrClocks16, 16}, {kStrClocks18, 18}, {kStrClocks20, 20},
           {kStrClocks22, 22}});
}

void VoltageMv(FormWriter &w, const SetupField &field, FormStr prompt, UINT64 min, UINT64 max) {
  w.Numeric(field, prompt, min, max, 5);
}

}  // namespace

void WriteTweakerForms(FormWriter &w) {
  using namespace setup;
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormTweaker, kStrTweaker);
  w.OneOf(TuningMode, kStrTuningMode,
          {{kStrPowerSaving, 0}, {kStrNormal, 1}, {kStrVexoOptimal, 2}, {kStrCustomized, 3}});
  w.OneOf(MemoryFrequency, kStrMemoryFrequency,
          {{kStrAuto, 0}, {kStrDdr2133, 2133}, {kStrDdr2400, 2400}, {kStrDdr2666, 2666}, {kStrDdr2933, 2933},
           {kStrDdr3200, 3200}});
  w.Submenu(kStrDramTimingControl, kFormDramTiming);
  w.Numeric(CpuCoreRatio, kStrCpuCoreRatio, 0, 63, 1);
  w.OneOf(CpuVoltageMode, kStrCpuVoltageMode, {{kStrAuto, 0}, {kStrOffset, 1}, {kStrManual, 2}});
  // The voltage itself can only be typed in manual mode.
  ifr.GrayOutIf().EqIdVal(kStrCpuVoltageMode, 2).Not();
  VoltageMv(w, CpuCoreVoltage, kStrCpuCoreVoltage, 800, 1550);
  ifr.End();
  VoltageMv(w, SocVoltage, kStrSocVoltage, 800, 1300);
  w.OneOf(LoadLineCalibration, kStrLoadLineCalibration,
          {{kStrAuto, 0}, {kStrLevel1, 1}, {kStrLevel2, 2}, {kStrLevel3, 3}});
  VoltageMv(w, VddpVoltage, kStrVddpVoltage, 700, 1100);
  VoltageMv(w, DramVoltage, kStrDramVoltage, 1100, 1600);
  VoltageMv(w, Vttddr, kStrVttddr, 500, 800);
  VoltageMv(w, PllVoltage, kStrPllVoltage, 1600, 2000);
  VoltageMv(w, SbVoltage, kStrSbVoltage, 900, 1200);
  VoltageMv(w, CldoVddp, kStrCldoVddp, 700, 1100);
  VoltageMv(w, VddgCcd, kStrVddgCcd, 700, 1100);
  VoltageMv(w, VddgIod, kStrVddgIod, 700, 1100);
  ifr.End();

  ifr.Form(kFormDramTiming, kStrDramTimingControl);
  Timing(w, CasLatency, kStrCasLatency);
  Timing(w, Trcdrd, kStrTrcdrd);
  Timing(w, Trcdwr, kStrTrcdwr);
  Timing(w, Trp, kStrTrp);
  Timing(w, Tras, kStrTras);
  Timing(w, Trc, kStrTrc);
  ifr.End();
}

}  // namespace vexo::board
