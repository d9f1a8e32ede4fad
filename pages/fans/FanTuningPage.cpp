/*
 * Builds the fan tuning page, answers its buttons and passes the chosen mode and curve on to the
 * fan. OpenFanTuningPage loads the settings, adds a button and a curve editor per fan to the
 * static page, shows it and sets each editor from its live record. The controls then work on
 * State().CurrentEditor, which SelectEditor sets, and do nothing while there is none. Live records
 * hold degrees and duty 0-255 while editors hold chart pixels, so a curve is converted whenever it
 * passes between them. SaveFanTuning is the way from an editor to ApplyFanProfile.
 */
#include "pages/fans/FanTuningPage.h"

#include <cstring>

#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoNeeds.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/fans/FanProgramming.h"
#include "pages/fans/FanRecords.h"
#include "pages/fans/FanTuningLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/View.h"
#include "widgets/FanCurveCoordinates.h"
#include "widgets/FanCurveEditor.h"
#include "widgets/ImageBox.h"

namespace vexo::pages {

// Added lists the nodes made at run time, which ReleaseFanTuningPage must free itself. Root and
// CurrentEditor point into the tree and are null while no page is built.
FanTuningState gFanTuning;

namespace {

using toolkit::Code;
using toolkit::LayoutNode;
using toolkit::NodeDescriptor;
using toolkit::StaticItemRoutines;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::WidgetKind;
using widgets::CFanCurveEditor;

// Signalled by OptimizeAllFans before it reloads the settings.
inline constexpr EFI_GUID kOptimizeAllSignalGuid = {
    0x11e1e16e, 0x6536, 0x45b2, {0xb4, 0xb5, 0x1b, 0xd9, 0x2c, 0x05, 0x16, 0xdc}};

constexpr UINT32 kFanButtonSubKind = 0x10027;  // its routine is the notify routine
// Also the mark by which the loops over Added pick out editors from the fan buttons and points in
// the same list.
constexpr UINT32 kEditorSubKind = 0x10038;     // a release runs the change routine
constexpr UINT32 kPointSubKind = 0x10017;
constexpr UINT32 kFanButtonValue = 105;
// The same number as FanMode::Manual. It is the mode whose points can be edited, undone and
// applied.
constexpr UINT32 kManual = 3;
// A PwmFlag that is neither DC (0) nor PWM (1). ShowEditorType hides the switch for it, and
// ProgramFanCurve ignores it as out of range.
constexpr UINT32 kControlNoChoice = 2;

// The fans' buttons, editors and points.
constexpr StyleRow kFanNodeStyles[] = {
    StyleValue(kFanButtonStyle, 303, 128), StyleValue(kFanButtonStyle, 304, 29), StyleValue(kFanButtonStyle, 310, 18),
    StyleValue(kFanButtonStyle, 305, 0xFFFFFFFF), StyleValue(kFanButtonStyle, 316, 0xFF1CECFE),
    StyleValue(kFanButtonStyle, 336, 0xCC1CECFE), toolkit::StyleEnd(kFanButtonStyle),
    StyleValue(kFanEditorStyle, 301, 0), StyleValue(kFanEditorStyle, 302, 0), StyleValue(kFanEditorStyle, 303, 515),
    StyleValue(kFanEditorStyle, 304, 266), StyleValue(kFanEditorStyle, 322, 0), StyleValue(kFanEditorStyle, 323, 0),
    StyleValue(kFanEditorStyle, 364, 10), StyleValue(kFanEditorStyle, 365, 10), toolkit::StyleEnd(kFanEditorStyle),
#define VEXO_FAN_POINT(Style)                                                                                   \
  StyleValue(Style, 303, 21), StyleValue(Style, 304, 21), StyleValue(Style, 372, 1027), StyleValue(Style, 375, 1028), \
      StyleValue(Style, 373, 1029), StyleValue(Style, 305, 0xFFFFFFFF), StyleValue(Style, 314, 0xFFBBEBFF),   \
      toolkit::StyleEnd(Style)
    VEXO_FAN_POINT(kFanPointStyle), VEXO_FAN_POINT(kFanPointStyle + 1), VEXO_FAN_POINT(kFanPointStyle + 2),
    VEXO_FAN_POINT(kFanPointStyle + 3), VEXO_FAN_POINT(kFanPointStyle + 4),
#undef VEXO_FAN_POINT
    toolkit::kStyleTableEnd,
};

FanTuningState &State() { return gFanTuning; }

LayoutNode *FindFanNode(UINT32 StyleId) {
  // Root is null before the first build and after a release, so lookups then find nothing instead
  // of walking a freed tree.
  return State().Root != nullptr ? toolkit::FindNodeById(State().Root, StyleId) : nullptr;
}

toolkit::CSetupItem *ItemOf(const LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->AsSetupItem() : nullptr;
}

toolkit::CView *ViewOf(const LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->GetView() : nullptr;
}

CFanCurveEditor *EditorOf(const LayoutNode *Node) {
  toolkit::CSetupItem *item = ItemOf(Node);
  // The class check has to come before the cast, because a node's widget may be another kind of
  // item.
  return item != nullptr && item->IsKindOf(CFanCurveEditor::kClass) ? static_cast<CFanCurveEditor *>(item) : nullptr;
}

// Gives nullptr when the descriptor has no data or its block is smaller than StaticItemRoutines,
// as the fields after the header would then lie beyond its end.
StaticItemRoutines *BlockOf(const NodeDescriptor *Descriptor) {
  if (!toolkit::HasDescriptor(Descriptor) || Descriptor->Data == nullptr) return nullptr;
  auto *block = static_cast<StaticItemRoutines *>(Descriptor->Data);
  return block->Header.BlockSize >= sizeof(StaticItemRoutines) ? block : nullptr;
}

VOID Repaint(toolkit::CSetupItem *Item) {
  if (Item != nullptr && Item->GetView() != nullptr) Item->GetView()->InvalidateContent();
}

VOID RepaintEditor() { Repaint(CurrentFanEditor()); }

// Normal and taking the pointer, or disabled without it.
VOID SetUsable(LayoutNode *Node, BOOLEAN Usable) {
  toolkit::CSetupItem *item = ItemOf(Node);
  if (item == nullptr) return;
  // State and pointer target change together, so an item that looks disabled also stops taking the
  // pointer.
  item->SetState(Usable ? toolkit::kItemNormal : toolkit::kItemDisabled);
  if (item->GetView() != nullptr) item->GetView()->SetPointerTarget(Usable);
  Repaint(item);
}

// A new node with its descriptor and a StaticItemRoutines block, kept for the release.
LayoutNode *AddFanNode(LayoutNode *Parent, UINT32 Kind, UINT32 SubKind, UINT32 StyleId, UINT32 ValueKind) {
  auto *node = static_cast<LayoutNode *>(AllocateZeroPool(sizeof(LayoutNode)));
  auto *descriptor = static_cast<NodeDescriptor *>(AllocateZeroPool(sizeof(NodeDescriptor)));
  auto *block = static_cast<StaticItemRoutines *>(AllocateZeroPool(sizeof(StaticItemRoutines)));
  // Everything that can fail is tried before the node is linked anywhere, so a failure frees the
  // three blocks and leaves tree and list unchanged. Room for the list is checked beforehand
  // because push_back returns no status.
  if (node == nullptr || descriptor == nullptr || block == nullptr ||
      CheckPoolRoom((State().Added.size() + 1) * sizeof(LayoutNode *)) != EFI_SUCCESS) {
    FreeAndClear(&node);
    FreeAndClear(&descriptor);
    FreeAndClear(&block);
    return nullptr;
  }
  block->Header.BlockSize = sizeof(StaticItemRoutines);
  descriptor->Kind = toolkit::kDescriptorStaticItem;
  descriptor->SubKind = SubKind;
  descriptor->Data = block;
  node->Descriptor = descriptor;
  node->WidgetKind = Kind;
  node->StyleId = StyleId;
  node->ValueKind = ValueKind;
  node->DirtyLevel = toolkit::kDirtyValue;
  // From here the node belongs to Added, and ReleaseFanTuningPage frees it even if the rest of the
  // page is not completed.
  State().Added.push_back(node);
  toolkit::AppendChildNode(Parent, node);
  return node;
}

VOID AppendPointerProperty(LayoutNode *Node, UINT32 Id, const VOID *Pointer) {
  // The property's bytes are the address itself, not the data behind it, so the target must
  // outlive the node's use of it.
  if (EFI_ERROR(toolkit::AppendProperty(&Node->Properties, Id, sizeof(Pointer), &Pointer))) {
    DebugPrint(kDebugError, u"Fan page property %d not kept\n", (UINT64)Id);
  }
}

VOID AppendValueProperty(LayoutNode *Node, UINT32 Id, UINT32 Value) {
  if (EFI_ERROR(toolkit::AppendProperty(&Node->Properties, Id, sizeof(Value), &Value))) {
    DebugPrint(kDebugError, u"Fan page property %d not kept\n", (UINT64)Id);
  }
}

// The live record with its manual curve kept inside the fixed ends, converted to chart pixels.
FAN_RECORD BoundedChartRecord(const FAN_RECORD &Live) {
  FAN_RECORD copy = Live;
  FAN_CURVE &manual = copy.Curves[FanCurveSlot(kManual)];
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    // Raises low points to the record's floor: with a PWM minimum of 153, a point at duty 100
    // becomes 153. The fifth point is then set to full duty whatever was stored.
    if (manual.X[i] < copy.BaseTemperature) manual.X[i] = copy.BaseTemperature;
    if (manual.Y[i] < copy.MinimumDuty) manual.Y[i] = copy.MinimumDuty;
  }
  manual.Y[FAN_CURVE_POINTS - 1] = 255;
  // Conversion comes last because chart y runs downward: a higher duty is a smaller y, and the
  // lower limits above would work the wrong way round on pixels.
  FanRecordToChart(&copy);
  return copy;
}

// The editor's points moved to a chart curve.
VOID MovePoints(CFanCurveEditor *Editor, const FAN_CURVE &Curve) {
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    // An editor whose points have no views yet is passed over without error.
    toolkit::CView *point = Editor->PointLayout() != nullptr ? Editor->PointLayout()->Point(i) : nullptr;
    if (point == nullptr) continue;
    if (point->GetX() != (INT32)Curve.X[i]) point->SetX((INT32)Curve.X[i]);
    if (point->GetY() != (INT32)Curve.Y[i]) point->SetY((INT32)Curve.Y[i]);
  }
}

const FanListRow *FanRowOf(UINT32 FanId) {
  for (const FanListRow &row : FanListTable) {
    if (row.FanId == FanId) return &row;
  }
  return nullptr;
}

// The PWM/DC switch shown with the editor's type, or hidden for a fan without the choice.
VOID ShowEditorType(const CFanCurveEditor *Editor) {
  // Tested before anything is shown, since the switch has no position for a type that is neither
  // DC nor PWM.
  if (Editor->PwmFlag == kControlNoChoice) {
    ShowPwmDcSwitch(FALSE);
    return;
  }
  ShowPwmDcSwitch(TRUE);
  LayoutNode *toggle = FindFanNode(kFanPwmDcStyle);
  if (StaticItemRoutines *block = toggle != nullptr ? BlockOf(toggle->Descriptor) : nullptr) {
    // The byte is the reverse of the control type: DC, type 0, shows as 1, and PWM as 0.
    block->Value = Editor->PwmFlag == kFanControlDc ? 1 : 0;
    toolkit::RefreshNodeValue(toggle);
  }
}

VOID SelectEditor(LayoutNode *EditorNode) {
  // The editors lie on top of each other in one container, so the others are hidden before the
  // chosen one is shown.
  HideFanCurveEditors();
  State().CurrentEditor = EditorNode;
  if (toolkit::CView *view = ViewOf(EditorNode)) {
    view->SetVisible(TRUE);
    view->BringToFront();
  }
}

}  // namespace

widgets::CFanCurveEditor *CurrentFanEditor() { return EditorOf(State().CurrentEditor); }

// Takes the page down in a fixed order: widgets off the nodes, then what the added nodes own, then
// the static page, then the added node blocks. It may run when nothing is built, as
// BuildFanTuningPage does on first use.
VOID ReleaseFanTuningPage() {
  FanTuningState &state = State();
  LayoutNode *root = state.Page.Root();
  if (root != nullptr && root->Widget != nullptr) toolkit::DetachNodeWidgets(root);
  for (LayoutNode *node : state.Added) {
    if (node->Descriptor->SubKind == kEditorSubKind) {
      if (StaticItemRoutines *block = BlockOf(node->Descriptor)) {
        // The chart copy is reached through the block's Target, so it is freed while the block
        // still exists.
        VOID *record = (VOID *)(UINTN)block->Target;
        FreeAndClear(&record);
        block->Target = 0;
      }
    }
    // An editor's points have entries of their own in Added; cutting the link keeps them from
    // being released through their parent as well.
    node->FirstChild = nullptr;
    toolkit::FreeLayoutTree(node);
  }
  ReleaseStaticPage(&state.Page);
  // The static rows still link to these nodes until ReleaseStaticPage is done, so their blocks go
  // last.
  for (LayoutNode *node : state.Added) FreePoolBlock(node);
  state.Added.clear();
  state.Root = nullptr;
  state.CurrentEditor = nullptr;
}

EFI_STATUS BuildFanTuningPage() {
  // Drops the former page first, so the page can be built again each time it is opened.
  ReleaseFanTuningPage();
  const EFI_STATUS status = RebuildStaticPage(FanTuningPageTable(), &State().Page, &State().Root);
  if (EFI_ERROR(status)) return status;
  // The mode buttons carry their mode number.
  for (UINT32 mode = 0; mode < std::size(FanModeButtonIds); ++mode) {
    // The position in FanModeButtonIds is the mode number: index 3 is Manual on style 43029 and
    // index 4 Full Speed on 43028, though on screen they stand the other way round.
    LayoutNode *button = FindFanNode(FanModeButtonIds[mode]);
    if (StaticItemRoutines *block = button != nullptr ? BlockOf(button->Descriptor) : nullptr) block->Value = (UINT8)mode;
  }
  return EFI_SUCCESS;
}

// On an error the nodes added so far stay in place, and the caller has to call
// ReleaseFanTuningPage.
EFI_STATUS FillFanTuningPage() {
  EFI_STATUS status = BuildFanTuningPage();
  if (EFI_ERROR(status)) return status;
  LayoutNode *list = toolkit::FindNodeById(State().Root, 43014);
  LayoutNode *editors = toolkit::FindNodeById(State().Root, 43021);
  // The board's fan count is capped at the four rows of FanListTable, and a count of 0 leaves the
  // page without fans but still succeeds.
  const UINT32 count = gBoardInfoTable.FanCount < kFanListCount ? (UINT32)gBoardInfoTable.FanCount : kFanListCount;
  if (list == nullptr || editors == nullptr || count == 0) return EFI_SUCCESS;
  for (UINT32 i = 0; i < count; ++i) {
    LayoutNode *button = AddFanNode(list, Code(WidgetKind::Button), kFanButtonSubKind, kFanButtonStyle, kFanButtonValue);
    if (button == nullptr) return EFI_OUT_OF_RESOURCES;
    StaticItemRoutines *block = BlockOf(button->Descriptor);
    // The name's string number ties a fan's button to its editor: both blocks carry it and
    // OnFanSelected searches by it, so it must differ from fan to fan.
    block->Header.StringId = (UINT16)FanListTable[i].NameId;
    block->EntryId = FanListTable[i].FanId;
    block->Value = (UINT8)FanListTable[i].StopCapable;
    block->NotifyRoutine = (UINT64)(UINTN)OnFanSelected;
    button->WantsCallback = 1;
  }
  // Runs after the loop so that one pass styles the fan buttons just added to the list.
  toolkit::ApplyStyleTable(list, kFanNodeStyles);
  for (UINT32 i = 0; i < count; ++i) {
    const FanListRow &fan = FanListTable[i];
    const FanRecord *live = LiveFanRecord(fan.FanId);
    if (live == nullptr) continue;
    LayoutNode *editor = AddFanNode(editors, Code(WidgetKind::FanCurveEditor), kEditorSubKind, kFanEditorStyle, 0);
    if (editor == nullptr) return EFI_OUT_OF_RESOURCES;
    StaticItemRoutines *block = BlockOf(editor->Descriptor);
    block->Header.StringId = (UINT16)fan.NameId;
    block->Header.Callback = (UINT64)(UINTN)OnFanCurveEdited;
    block->EntryId = fan.FanId;
    block->Value = (UINT8)fan.StopCapable;
    editor->WantsCallback = 1;
    // The editor copies the record when its widget is styled at ShowPage: the copy stands in
    // the block's target until the page goes.
    auto *chart = static_cast<FAN_RECORD *>(AllocateZeroPool(sizeof(FAN_RECORD)));
    if (chart == nullptr) return EFI_OUT_OF_RESOURCES;
    *chart = *live;
    FanRecordToChart(chart);
    // Stored before the points are added, so that the release finds and frees the chart if one of
    // them fails.
    block->Target = (UINT64)(UINTN)chart;
    block->TargetSize = sizeof(FAN_RECORD);
    for (UINT32 p = 0; p < FAN_CURVE_POINTS; ++p) {
      if (AddFanNode(editor, Code(WidgetKind::Button), kPointSubKind, kFanPointStyle + p, 0) == nullptr) {
        return EFI_OUT_OF_RESOURCES;
      }
    }
    // The style replaces a node's list: the record and the points' places come after it.
    toolkit::ApplyStyleTable(editor, kFanNodeStyles);
    AppendPointerProperty(editor, 361, chart);
    const FAN_CURVE &manual = live->Curves[FanCurveSlot(kManual)];
    UINT32 p = 0;
    for (LayoutNode *point = editor->FirstChild; point != nullptr && p < FAN_CURVE_POINTS; point = point->NextSibling, ++p) {
      const UINT32 percent = FanDutyToPercent(manual.Y[p]);
      // Integer arithmetic drops the fraction. On the 495 x 246 area 50 degrees gives x 247; duty
      // 153 is 60 percent, 147 pixels up from the bottom, so y is 99.
      AppendValueProperty(point, 301, manual.X[p] * (UINT32)widgets::kFanCurveWidth / 100);
      AppendValueProperty(point, 302, (UINT32)widgets::kFanCurveHeight - percent * (UINT32)widgets::kFanCurveHeight / 100);
    }
  }
  return status;
}

VOID HideFanCurveEditors() {
  for (LayoutNode *node : State().Added) {
    // Added holds buttons and points too, and those must keep their own visibility.
    if (node->Descriptor->SubKind != kEditorSubKind) continue;
    if (toolkit::CView *view = ViewOf(node)) view->SetVisible(FALSE);
  }
}

LayoutNode *FindFanCurveEditor(UINT32 NameId) {
  for (LayoutNode *node : State().Added) {
    if (node->Descriptor->SubKind != kEditorSubKind) continue;
    const StaticItemRoutines *block = BlockOf(node->Descriptor);
    if (block != nullptr && block->Header.StringId == NameId) return node;
  }
  return nullptr;
}

VOID ShowCurveBackground(BOOLEAN Active) {
  // Both views are set from one flag in opposite senses, so one background replaces the other.
  if (toolkit::CView *view = ViewOf(FindFanNode(kFanBackgroundActiveStyle))) view->SetVisible(Active);
  if (toolkit::CView *view = ViewOf(FindFanNode(kFanBackgroundInactiveStyle))) view->SetVisible(!Active);
}

VOID FocusModeButton(UINT32 Mode) {
  // A mode of 5 or more has no button, so the focus stays where it is.
  if (Mode >= std::size(FanModeButtonIds)) return;
  if (toolkit::CView *view = ViewOf(FindFanNode(FanModeButtonIds[Mode]))) {
    toolkit::FocusViewInListeners(toolkit::GetGuiManager(), view);
  }
}

VOID ShowPwmDcSwitch(BOOLEAN Show) {
  if (toolkit::CView *view = ViewOf(FindFanNode(kFanPwmDcStyle))) view->SetVisible(Show);
  if (toolkit::CView *view = ViewOf(FindFanNode(kFanSwitchBarStyle))) view->SetVisible(Show);
}

// A fan that cannot stop loses both the button and its label. For the others they are visible in
// each mode but usable in Manual alone: in Turbo, for example, they show as disabled.
VOID UpdateFanOffControls(BOOLEAN StopCapable, UINT32 Mode) {
  LayoutNode *button = FindFanNode(kFanOffButtonStyle);
  LayoutNode *label = FindFanNode(kFanOffLabelStyle);
  for (LayoutNode *node : {button, label}) {
    toolkit::CSetupItem *item = ItemOf(node);
    if (item == nullptr) continue;
    if (!StopCapable) {
      item->SetState(toolkit::kItemHidden);
      if (item->GetView() != nullptr) item->GetView()->SetVisible(FALSE);
      Repaint(item);
      continue;
    }
    if (item->GetView() != nullptr) item->GetView()->SetVisible(TRUE);
    SetUsable(node, Mode == kManual);
  }
}

VOID SetUndoApplyDisabled(BOOLEAN Disabled) {
  SetUsable(FindFanNode(kFanUndoStyle), !Disabled);
  SetUsable(FindFanNode(kFanApplyStyle), !Disabled);
}

// Compares the points on screen with the manual curve kept in the editor's record. Both are
// converted from pixels to degrees and duty first, so a move that comes out at the same values
// counts as no change.
BOOLEAN IsFanCurveChanged() {
  CFanCurveEditor *editor = CurrentFanEditor();
  if (editor == nullptr) return FALSE;
  FAN_CURVE kept = editor->Record().Curves[FanCurveSlot(kManual)];
  UINT32 values[10] = {};
  editor->GetFanCurvePoints(values);
  FAN_CURVE current = {};
  // The ten values are five x then five y, the order of the fields in FAN_CURVE, so they can be
  // copied as one block.
  std::memcpy(&current, values, sizeof(current));
  ChartToFanCurve(&kept);
  ChartToFanCurve(&current);
  return std::memcmp(&kept, &current, sizeof(kept)) != 0;
}

VOID SetFanControlsInactive(BOOLEAN Inactive) {
  ShowCurveBackground(!Inactive);
  CFanCurveEditor *editor = CurrentFanEditor();
  auto mark = [Inactive](toolkit::CSetupItem *item) {
    if (item == nullptr) return;
    // Inactive is a mark beside the item's state, not a new state: a button disabled by SetUsable
    // is still disabled once the mark is cleared.
    item->Inactive = Inactive ? 1 : 0;
    if (item->GetView() != nullptr) item->GetView()->SetPointerTarget(!Inactive);
    item->ApplyStateLook();
    Repaint(item);
  };
  if (editor != nullptr && editor->GetMode() == kManual && editor->PointLayout() != nullptr) {
    // Points 0 and 4, the ends of the curve, are left out.
    for (UINT32 i = 1; i <= 3; ++i) {
      toolkit::CView *point = editor->PointLayout()->Point(i);
      mark(point != nullptr && point->GetDelegate() != nullptr ? point->GetDelegate()->AsSetupItem() : nullptr);
    }
  }
  for (UINT32 style : {kFanPwmDcStyle, kFanUndoStyle, kFanApplyStyle}) mark(ItemOf(FindFanNode(style)));
  for (UINT32 style : FanModeButtonIds) mark(ItemOf(FindFanNode(style)));
  // The record's StopAvailable decides, so the controls UpdateFanOffControls has hidden are not
  // touched.
  if (editor != nullptr && editor->Record().StopAvailable != 0) {
    mark(ItemOf(FindFanNode(kFanOffButtonStyle)));
    mark(ItemOf(FindFanNode(kFanOffLabelStyle)));
  }
}

VOID SaveFanTuning() {
  CFanCurveEditor *editor = CurrentFanEditor();
  if (editor == nullptr) return;
  UINT32 values[10] = {};
  editor->GetFanCurvePoints(values);
  FAN_CURVE curve = {};
  std::memcpy(&curve, values, sizeof(curve));
  ChartToFanCurve(&curve);
  // Passing curve.X hands over all ten values, because Y follows X in the structure. The mode,
  // control type and stop flag are read from the editor, so handlers must set them there before
  // calling.
  ApplyFanProfile(editor->FanId, editor->GetMode(), curve.X, editor->PwmFlag, editor->FanStop);
  Repaint(editor);
  // The dashboard's chart of the CPU fan shows the curve just applied.
  RefreshDashboardFanChart();
}

EFI_STATUS OnFanSelected(NodeDescriptor *Descriptor, VOID *Detail) {
  const StaticItemRoutines *block = BlockOf(Descriptor);
  if (block == nullptr) return EFI_SUCCESS;
  // Two kinds of call arrive here. With a Detail its first byte only changes how the controls
  // look, 1 making them inactive and another value active again; without one the fan is chosen and
  // its editor comes up.
  if (Detail != nullptr) {
    if (*static_cast<const UINT8 *>(Detail) == 1) {
      SetFanControlsInactive(TRUE);
    } else {
      SetUsable(FindFanNode(kFanApplyStyle), TRUE);
      SetFanControlsInactive(FALSE);
    }
    return EFI_SUCCESS;
  }
  LayoutNode *editorNode = FindFanCurveEditor(block->Header.StringId);
  CFanCurveEditor *editor = EditorOf(editorNode);
  if (editor == nullptr) return EFI_SUCCESS;
  SelectEditor(editorNode);
  FocusModeButton(editor->GetMode());
  ShowEditorType(editor);
  UpdateFanOffControls(editor->Record().StopAvailable != 0, editor->GetMode());
  return EFI_SUCCESS;
}

EFI_STATUS OnFanModeChosen(NodeDescriptor *Descriptor, VOID *Detail) {
  const StaticItemRoutines *block = BlockOf(Descriptor);
  CFanCurveEditor *editor = CurrentFanEditor();
  if (block == nullptr || editor == nullptr) return EFI_SUCCESS;
  const UINT32 mode = block->Value;
  if (mode == kManual) {
    // Choosing Manual copies the default record of the editor's control type over the live one,
    // and the points then move to that record's manual curve. A PwmFlag of 2 is refused there, so
    // the live record stays and its curve is used.
    ProgramFanCurve(editor->FanId, editor->PwmFlag);
    if (const FanRecord *live = LiveFanRecord(editor->FanId)) {
      // Converted on a copy, because the live record has to stay in degrees and duty.
      FAN_CURVE manual = live->Curves[FanCurveSlot(kManual)];
      FanCurveToChart(&manual, (UINT32)widgets::kFanCurveWidth, (UINT32)widgets::kFanCurveHeight);
      MovePoints(editor, manual);
    }
  }
  editor->SetFanCurveMode(mode);
  Repaint(editor);
  if (LayoutNode *fanOff = FindFanNode(kFanOffButtonStyle)) {
    toolkit::CSetupItem *item = ItemOf(fanOff);
    if (item != nullptr && item->IsKindOf(widgets::CImageButton::kClass)) {
      static_cast<widgets::CImageButton *>(item)->Toggled = editor->FanStop;
    }
  }
  UpdateFanOffControls(editor->Record().StopAvailable != 0, mode);
  // Undo and Apply open up only when three things hold: the mode is Manual, the editor is marked
  // as changed, and its curve differs from the kept one.
  SetUndoApplyDisabled(!(mode == kManual && editor->Changed != 0 && IsFanCurveChanged()));
  // A mode takes effect as soon as it is chosen, without Apply. The call comes after
  // SetFanCurveMode because it reads the mode from the editor.
  SaveFanTuning();
  return EFI_SUCCESS;
}

EFI_STATUS OnPwmDcToggled(NodeDescriptor *Descriptor, VOID *Detail) {
  const StaticItemRoutines *block = BlockOf(Descriptor);
  CFanCurveEditor *editor = CurrentFanEditor();
  if (block == nullptr || editor == nullptr) return EFI_SUCCESS;
  const UINT32 type = block->Value != 0 ? kFanControlDc : kFanControlPwm;
  // DC records have no fan stop, so a stop flag left over from PWM must not be applied with them.
  if (type == kFanControlDc) editor->FanStop = 0;
  ProgramFanCurve(editor->FanId, type);
  editor->PwmFlag = type;
  // Read after ProgramFanCurve, which has just put the default record of the new type in the live
  // one. The editor's record must be replaced before its points are restored.
  if (const FanRecord *live = LiveFanRecord(editor->FanId)) editor->Record() = BoundedChartRecord(*live);
  editor->RestoreFanCurvePoints();
  Repaint(editor);
  UpdateFanOffControls(editor->Record().StopAvailable != 0, editor->GetMode());
  // The new type is saved and programmed at once; the arguments may be null because ApplyFanTuning
  // reads neither.
  ApplyFanTuning(nullptr, nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS OnFanOffToggled(NodeDescriptor *Descriptor, VOID *Detail) {
  StaticItemRoutines *block = BlockOf(Descriptor);
  CFanCurveEditor *editor = CurrentFanEditor();
  if (block == nullptr || editor == nullptr) return EFI_SUCCESS;
  // This button's byte is flipped here by hand, and the picture's Toggled and the editor's FanStop
  // then follow it. The fan itself is not touched until Apply, which is why Undo and Apply are
  // enabled below.
  block->Value = block->Value != 0 ? 0 : 1;
  toolkit::CSetupItem *item = ItemOf(FindFanNode(kFanOffButtonStyle));
  if (item != nullptr && item->IsKindOf(widgets::CImageButton::kClass)) {
    static_cast<widgets::CImageButton *>(item)->Toggled = block->Value;
  }
  editor->FanStop = block->Value;
  editor->Changed = 1;
  SetUndoApplyDisabled(FALSE);
  Repaint(editor);
  return EFI_SUCCESS;
}

EFI_STATUS OnFanCurveEdited(NodeDescriptor *Descriptor, VOID *Detail) {
  // Dragging a point back to its kept place disables Undo and Apply again.
  SetUndoApplyDisabled(!IsFanCurveChanged());
  return EFI_SUCCESS;
}

EFI_STATUS OptimizeAllFans(NodeDescriptor *Descriptor, VOID *Detail) {
  const EFI_STATUS signalled = SignalProtocolNotify(&kOptimizeAllSignalGuid);
  // A failed signal is only logged; settings and editors are still reloaded.
  if (EFI_ERROR(signalled)) DebugPrint(kDebugError, u"Optimize All not signalled: %r\n", signalled);
  LoadFanSettings();
  RefreshDashboardFanChart();
  if (State().Root != nullptr) toolkit::ShowPage(State().Root, nullptr);
  for (const FanListRow &fan : FanListTable) {
    CFanCurveEditor *editor = EditorOf(FindFanCurveEditor(fan.NameId));
    const FanRecord *live = LiveFanRecord(fan.FanId);
    // Skips the fans of FanListTable for which this board's page has no editor.
    if (editor == nullptr || live == nullptr) continue;
    const FAN_RECORD chart = BoundedChartRecord(*live);
    editor->SetFanCurveMode(chart.Mode);
    editor->FanStop = chart.StopEnabled != 0 ? 1 : 0;
    editor->PwmFlag = chart.ControlType;
    // The record goes in before RestoreFanCurvePoints, so that the points are restored from the
    // new one.
    editor->Record() = chart;
    editor->RestoreFanCurvePoints();
    Repaint(editor);
  }
  if (CFanCurveEditor *editor = CurrentFanEditor()) FocusModeButton(editor->GetMode());
  return EFI_SUCCESS;
}

EFI_STATUS UndoFanTuning(NodeDescriptor *Descriptor, VOID *Detail) {
  CFanCurveEditor *editor = CurrentFanEditor();
  if (editor == nullptr) return EFI_SUCCESS;
  // The other modes have no edited points to take back, so for them only the display and the
  // buttons are refreshed.
  if (editor->GetMode() == kManual) editor->RestoreFanCurvePoints();
  Repaint(editor);
  FocusModeButton(editor->GetMode());
  SetUndoApplyDisabled(TRUE);
  return EFI_SUCCESS;
}

EFI_STATUS ApplyFanTuning(NodeDescriptor *Descriptor, VOID *Detail) {
  CFanCurveEditor *editor = CurrentFanEditor();
  if (editor == nullptr) return EFI_SUCCESS;
  // The points are kept in the editor before SaveFanTuning reads them, and Undo and Apply are then
  // disabled because nothing is left to apply.
  if (editor->GetMode() == kManual) editor->SaveFanCurvePoints();
  SaveFanTuning();
  FocusModeButton(editor->GetMode());
  SetUndoApplyDisabled(TRUE);
  Repaint(editor);
  return EFI_SUCCESS;
}

EFI_STATUS ExitFanTuningPage(NodeDescriptor *Descriptor, VOID *Detail) {
  toolkit::PageState &pages = toolkit::gToolkit.Pages;
  if (pages.CurrentPage != nullptr) {
    // Values are refreshed before the former page is shown, so it does not come up with old ones.
    // The fan page's nodes are not freed here; the next opening does that.
    toolkit::UpdateNodeValues(pages.CurrentPage);
    toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
  }
  return EFI_SUCCESS;
}

VOID OpenFanTuningPage() {
  // Must come before the page is filled, because the editors take their chart copies from the live
  // records.
  LoadFanSettings();
  if (EFI_ERROR(FillFanTuningPage())) {
    DebugPrint(kDebugError, u"Fan page not built\n");
    ReleaseFanTuningPage();
    return;
  }
  LayoutNode *root = State().Root;
  // Editors can be looked up only after this call: EditorOf needs a node's widget, and the widgets
  // come with ShowPage.
  toolkit::ShowPage(root, nullptr);
  if (toolkit::CView *first = ViewOf(FindFanNode(kFanButtonStyle))) {
    toolkit::FocusViewInListeners(toolkit::GetGuiManager(), first);
  }
  SelectEditor(FindFanCurveEditor(FanListTable[0].NameId));
  for (const FanListRow &fan : FanListTable) {
    CFanCurveEditor *editor = EditorOf(FindFanCurveEditor(fan.NameId));
    const FanRecord *live = LiveFanRecord(fan.FanId);
    if (editor == nullptr || live == nullptr) continue;
    editor->SetFanCurveMode(live->Mode);
    editor->FanStop = live->StopEnabled != 0 ? 1 : 0;
    // Comes after the mode and stop flag are set, so the editor starts from the loaded settings.
    editor->SaveFanCurvePoints();
  }
  if (CFanCurveEditor *editor = CurrentFanEditor()) {
    FocusModeButton(editor->GetMode());
    ShowEditorType(editor);
    UpdateFanOffControls(editor->Record().StopAvailable != 0, editor->GetMode());
  }
  ShowCurveBackground(TRUE);
}

UINTN OnFanHotKey(UINTN, UINTN, UINTN) {
  const toolkit::LayoutNode *shown = toolkit::gToolkit.Pages.ShownRoot;
  // The key works from the advanced frame and the dashboard alone. While the fan page itself is
  // shown it does nothing, as opening again would release the tree on screen.
  if (shown == nullptr || (shown != AdvancedFrameRoot() && shown != DashboardRoot())) return 0;
  OpenFanTuningPage();
  return 0;
}

}  // namespace vexo::pages
