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

void VoltageMv(FormWriter &w, const SetupField &field, FormStr prompt, UINT64 min, UINT64 max,
               const FormWriter::Inside &inside = {}) {
  w.Numeric(field, prompt, min, max, 5, 0, inside);
}

// tRAS, when set, is at least tRCD (read) and at least tRP: the save is refused otherwise.
void RasNotShorterThanRcdOrRp(fwbuild::IfrBuilder &ifr) {
  ifr.NoSubmitIf(kStrTimingRangeError);
  ifr.EqIdVal(kStrTras, 0).Not();
  ifr.QuestionRef1(kStrTras).QuestionRef1(kStrTrcdrd).LessThan();
  ifr.QuestionRef1(kStrTras).QuestionRef1(kStrTrp).LessThan();
  ifr.Or().And();
  ifr.End();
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
  // The voltage itself can only be typed in manual mode; above 1450 mV the strongest load-line
  // level would overshoot, so that pair is refused as it is entered.
  ifr.GrayOutIf().EqIdVal(kStrCpuVoltageMode, 2).Not();
  VoltageMv(w, CpuCoreVoltage, kStrCpuCoreVoltage, 800, 1550, [](fwbuild::IfrBuilder &q) {
    q.InconsistentIf(kStrVoltageLoadLineError);
    q.QuestionRef1(kStrCpuCoreVoltage).Uint16(1450).GreaterThan();
    q.EqIdVal(kStrLoadLineCalibration, 3).And();
    q.End();
  });
  ifr.End();
  VoltageMv(w, SocVoltage, kStrSocVoltage, 800, 1300);
  // The power-saving and optimal modes set the load line themselves.
  ifr.GrayOutIf().EqIdValList(kStrTuningMode, {0, 2});
  w.OneOf(LoadLineCalibration, kStrLoadLineCalibration,
          {{kStrAuto, 0}, {kStrLevel1, 1}, {kStrLevel2, 2}, {kStrLevel3, 3}});
  ifr.End();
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
  // A note while both tRCD values are left to Auto or set alike.
  ifr.SuppressIf().EqIdId(kStrTrcdrd, kStrTrcdwr).Not();
  w.Text(kStrRcdMatchNote);
  ifr.End();
  Timing(w, Trp, kStrTrp);
  w.OneOf(Tras, kStrTras,
          {{kStrAuto, 0}, {kStrClocks14, 14}, {kStrClocks16, 16}, {kStrClocks18, 18}, {kStrClocks20, 20},
           {kStrClocks22, 22}},
          0, RasNotShorterThanRcdOrRp);
  Timing(w, Trc, kStrTrc);
  ifr.End();
}

}  // namespace vexo::board
