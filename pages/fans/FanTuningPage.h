// The fan tuning page: the board's fans in a list, one fan-curve editor per fan (the selected
// fan's shown), the five mode buttons, the PWM/DC switch, "Fan off", Undo, Apply, Exit and
// Optimize All. A mode, a PWM/DC change and Apply program the fan at once and keep the choice
// in the "TavoFan" working copy.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/LayoutNode.h"

#include <vector>

namespace vexo::widgets {
class CFanCurveEditor;
}

namespace vexo::pages {

struct FanTuningState {
  StaticPage Page;                              // the fixed rows
  std::vector<toolkit::LayoutNode *> Added;     // the fans' buttons, editors and points
  toolkit::LayoutNode *Root = nullptr;          // gFanTuningPage
  toolkit::LayoutNode *CurrentEditor = nullptr;  // gCurrentFanEditor
};
extern FanTuningState gFanTuning;
// Lets the page's tree go (widgets, nodes) and clears the page state.
VOID ReleaseFanTuningPage();

// The node routines (descriptor, detail), each returning EFI_SUCCESS.
EFI_STATUS OnFanSelected(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFanModeChosen(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnPwmDcToggled(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFanOffToggled(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFanCurveEdited(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OptimizeAllFans(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS UndoFanTuning(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS ApplyFanTuning(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS ExitFanTuningPage(toolkit::NodeDescriptor *Descriptor, VOID *Detail);

// The tree: the fixed rows, then per fan its button, its editor and the editor's five points.
EFI_STATUS BuildFanTuningPage();
EFI_STATUS FillFanTuningPage();
// The visible editor's mode and curve applied to its fan.
VOID SaveFanTuning();

VOID FocusModeButton(UINT32 Mode);
VOID ShowPwmDcSwitch(BOOLEAN Show);
VOID UpdateFanOffControls(BOOLEAN StopCapable, UINT32 Mode);
VOID SetUndoApplyDisabled(BOOLEAN Disabled);
BOOLEAN IsFanCurveChanged();
VOID SetFanControlsInactive(BOOLEAN Inactive);
VOID HideFanCurveEditors();
toolkit::LayoutNode *FindFanCurveEditor(UINT32 NameId);
VOID ShowCurveBackground(BOOLEAN Active);

// The editor of the selected fan, or null.
widgets::CFanCurveEditor *CurrentFanEditor();

}  // namespace vexo::pages
