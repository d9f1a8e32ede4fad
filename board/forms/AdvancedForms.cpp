// The Advanced tab and its sub-forms: processor, chipset, storage, USB, onboard devices and
// power management.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {

// Writes the forms one after another into the shared builder. Form, SuppressIf and GrayOutIf each
// open a scope that needs its own End: a missing one would put the following questions under the
// wrong condition or form. The submenus name forms that are written further down, so a new
// sub-form needs both its entry here and its own block.
void WriteAdvancedForms(FormWriter &w) {
  using namespace setup;
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormAdvanced, kStrAdvanced);
  w.Submenu(kStrCpuConfig, kFormCpu);
  w.Submenu(kStrChipsetConfig, kFormChipset);
  w.Submenu(kStrSataConfig, kFormSata);
  w.Submenu(kStrUsbConfig, kFormUsb);
  w.Submenu(kStrOnboardConfig, kFormOnboardDevices);
  w.Submenu(kStrApmConfig, kFormApm);
  w.EnabledDisabled(WakeOnLan, kStrWakeOnLan);
  w.EnabledDisabled(SerialPort, kStrSerialPort);
  ifr.End();

  ifr.Form(kFormCpu, kStrCpuConfig);
  w.EnabledDisabled(SvmMode, kStrSvmMode);
  // The numbers are the values stored in the variable, not list positions, and they differ between
  // questions: Auto is 1 here, 2 for the global C-state and 0 for the chipset options.
  w.OneOf(CorePerformanceBoost, kStrCpb, {{kStrDisabled, 0}, {kStrAuto, 1}});
  w.OneOf(GlobalCState, kStrGlobalCState, {{kStrDisabled, 0}, {kStrEnabled, 1}, {kStrAuto, 2}});
  w.OneOf(SmtMode, kStrSmtMode, {{kStrDisabled, 0}, {kStrAuto, 1}});
  ifr.End();

  ifr.Form(kFormChipset, kStrChipsetConfig);
  w.OneOf(IntegratedGraphics, kStrIntegratedGraphics, {{kStrAuto, 0}, {kStrForces, 1}, {kStrDisabled, 2}});
  // The frame buffer size only matters while the integrated graphics run.
  ifr.SuppressIf().EqIdVal(kStrIntegratedGraphics, 2);
  // Hidden while the graphics question holds 2 (Disabled), and shown for 0 and 1.
  w.OneOf(UmaFrameBuffer, kStrUmaFrameBuffer, {{kStrAuto, 0}, {kStrLevel1, 1}, {kStrLevel2, 2}, {kStrLevel3, 3}});
  // Closes the condition alone, so the link speed question below is shown whatever the graphics
  // setting is.
  ifr.End();
  w.OneOf(PcieLinkSpeed, kStrPcieLinkSpeed, {{kStrAuto, 0}, {kStrGen1, 1}, {kStrGen2, 2}, {kStrGen3, 3}});
  ifr.End();

  ifr.Form(kFormSata, kStrSataConfig);
  w.OneOf(SataController, kStrSataController, {{kStrEnabled, 0}, {kStrDisabled, 1}});
  // The controller question stores 1 for Disabled, hence the test for 1. Graying out keeps the
  // mode and hot plug questions visible but unchangeable; the first End below closes this
  // condition and the second the form.
  ifr.GrayOutIf().EqIdVal(kStrSataController, 1);
  w.OneOf(SataMode, kStrSataMode, {{kStrAhci, 0}, {kStrRaid, 1}});
  w.CheckBox(SataHotPlug, kStrSataHotPlug);
  ifr.End();
  ifr.End();

  ifr.Form(kFormUsb, kStrUsbConfig);
  w.OneOf(LegacyUsb, kStrLegacyUsb, {{kStrEnabled, 0}, {kStrDisabled, 1}, {kStrAuto, 2}});
  w.CheckBox(XhciHandOff, kStrXhciHandOff);
  w.CheckBox(UsbMassStorage, kStrUsbMassStorage);
  w.Numeric(UsbResetTimeout, kStrUsbResetTimeout, 10, 40, 10);
  ifr.End();

  ifr.Form(kFormOnboardDevices, kStrOnboardConfig);
  w.EnabledDisabled(HdAudio, kStrHdAudio);
  w.EnabledDisabled(OnboardLan, kStrOnboardLan);
  ifr.End();

  ifr.Form(kFormApm, kStrApmConfig);
  w.EnabledDisabled(ErpReady, kStrErpReady);
  // ErP keeps the board off after a power loss.
  ifr.SuppressIf().EqIdVal(kStrErpReady, 1);
  w.OneOf(RestoreOnPowerLoss, kStrRestoreOnPowerLoss, {{kStrPowerOff, 0}, {kStrPowerOn, 1}, {kStrLastState, 2}});
  // Ends the suppression; the form needs the further End after it.
  ifr.End();
  ifr.End();
}

}  // namespace vexo::board
