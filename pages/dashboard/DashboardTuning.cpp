// The tuning mode on the dashboard: the buttons step through the three pre-set modes (never
// "Customized"), leaving out "Power Saving" on the boards and processors that cannot run it;
// the title and the two pictures follow with a transition. The mode is applied only when the
// dashboard is left or the settings are saved.
#include "pages/PagesState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/BoardVariant.h"
#include "pages/dashboard/Dashboard.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/View.h"
#include "widgets/AnimatedImage.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

// Matches the 0xFF that DashboardState starts with and that a defaults reload puts back: nothing
// picked, so the view follows the board's stored mode.
constexpr UINT8 kNoMode = 0xFF;
constexpr UINT8 kPowerSaving = 0;
constexpr UINT8 kSkippingVariant = 3;
constexpr EFI_STRING_ID kTuningTitles = 370;
constexpr UINT32 kTitleColours[4] = {0xFF6CE55A, 0xFFFFFFFF, 0xFFFF0037, 0xFF1CECFE};

DashboardState &State() { return gPages.Dashboard; }

// A failed variant read counts as no match and leaves the decision to the processor test.
BOOLEAN SkipsPowerSaving() {
  UINT8 variant = 0;
  if (!EFI_ERROR(ReadBoardVariant(&variant, nullptr)) && variant == kSkippingVariant) return TRUE;
  return IsCpuFamilyMatch();
}

// The last mode the buttons pick: count - 2 (the modes before "Customized").
UINT8 LastPickable() { return State().TuningModeCount >= 2 ? (UINT8)(State().TuningModeCount - 2) : 0; }

// With four modes the last pickable is 2, so the steps run 0, 1, 2, 0; where mode 0 is left out, 2
// goes to 1. Mode 3 also wraps to the start.
UINT8 StepNext(UINT8 Mode) {
  const UINT8 next = Mode >= LastPickable() ? 0 : (UINT8)(Mode + 1);
  return next == kPowerSaving && SkipsPowerSaving() ? (UINT8)(kPowerSaving + 1) : next;
}

// With four modes, 0 goes to 2, and 3 drops to 2. From 1 the step gives 0, or 2 where mode 0 is
// left out.
UINT8 StepPrev(UINT8 Mode) {
  if (Mode == 0) return LastPickable();
  const UINT8 prev = Mode > LastPickable() ? LastPickable() : (UINT8)(Mode - 1);
  return prev == kPowerSaving && SkipsPowerSaving() ? LastPickable() : prev;
}

// Both fields must be set before the view is updated: the picked mark selects its branch, and the
// mode is what it draws.
VOID Pick(UINT8 Mode) {
  gPages.DashboardTuningMode = Mode;
  State().TuningModePicked = Mode;
  UpdateTuningModeView();
}

CSetupItem *ItemOf(LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->AsSetupItem() : nullptr;
}

widgets::CTransitionImage *TransitionOf(LayoutNode *Node) {
  CSetupItem *item = ItemOf(Node);
  return item != nullptr && item->IsKindOf(widgets::CTransitionImage::kClass) ? static_cast<widgets::CTransitionImage *>(item)
                                                                               : nullptr;
}

// Title strings are consecutive ids from 370 and the colours have four entries, so Mode must be
// below 4; UpdateTuningModeView checks this before calling.
VOID SetTitle(LayoutNode *Title, UINT8 Mode) {
  if (StaticItemData *data = Title != nullptr ? StaticDataOf(Title->Descriptor) : nullptr) {
    data->StringId = (UINT16)(kTuningTitles + Mode);
  }
  if (CSetupItem *item = ItemOf(Title)) {
    for (UINT8 slot : {kTextNormal, kTextFocused, kTextHovered, kTextHoveredFocused}) item->Colors[slot] = kTitleColours[Mode];
  }
}

VOID SetPicture(LayoutNode *Node, UINT16 FirstId, UINT8 Mode, BOOLEAN Transition) {
  widgets::CTransitionImage *image = TransitionOf(Node);
  if (image == nullptr) return;
  image->SetTransitionImage((UINT16)(FirstId + Mode));
  if (Transition) image->StartTransition();
}

// The GUI manager's waiting animation request is served at once, so the transition starts now.
VOID ServeAnimationRequest() {
  CGuiManager *manager = GetGuiManager();
  if (manager == nullptr || !manager->AnimationRequest) return;
  manager->AnimationRequest = FALSE;
  RaiseGuiEvent(manager, kGuiEventAnimation);
}

VOID Refresh(LayoutNode *Node) {
  if (Node == nullptr) return;
  Node->DirtyLevel = kDirtyValue;
  UpdateNodeValues(Node);
  RefreshNodeTree(Node);
  if (CSetupItem *item = ItemOf(Node); item != nullptr && item->GetView() != nullptr) item->GetView()->InvalidateContent();
}

}  // namespace

UINT8 ReadDashboardTuningMode() {
  UINT8 mode = 0, count = 0;
  // On failure or a zero count, the earlier count and mode stay as they were. Otherwise the kept
  // mode is limited to the count: 5 of 4 is kept as 3.
  if (EFI_ERROR(gBoardInfoTable.GetTuningMode(&mode, &count)) || count == 0) return gPages.DashboardTuningMode;
  State().TuningModeCount = count;
  gPages.DashboardTuningMode = mode < count ? mode : (UINT8)(count - 1);
  return mode;
}

VOID UpdateTuningModeView() {
  DashboardState &state = State();
  LayoutNode *title = DashboardNodeById(kStyleTuningTitle);
  LayoutNode *first = DashboardNodeById(kStyleFirstTransition);
  LayoutNode *second = DashboardNodeById(kStyleSecondTransition);
  // Nothing picked yet: the stored mode is drawn without a transition.
  if (state.TuningModePicked == kNoMode) {
    UINT8 mode = 0, count = 0;
    if (EFI_ERROR(gBoardInfoTable.GetTuningMode(&mode, &count)) || count == 0) return;
    if (mode >= count) mode = (UINT8)(count - 1);
    // The count comes from the board and may exceed the four colours, so the limit above is not
    // enough.
    if (mode >= std::size(kTitleColours)) return;
    SetTitle(title, mode);
    SetPicture(first, kTuningFirstImages, mode, FALSE);
    SetPicture(second, kTuningSecondImages, mode, FALSE);
    state.ShownTuningMode = mode;
  } else if (gPages.DashboardTuningMode != state.ShownTuningMode && gPages.DashboardTuningMode < std::size(kTitleColours)) {
    // Reached only when the picked mode differs from the shown one, so a repeated update does not
    // restart the transition.
    const UINT8 mode = gPages.DashboardTuningMode;
    SetTitle(title, mode);
    SetPicture(first, kTuningFirstImages, mode, TRUE);
    SetPicture(second, kTuningSecondImages, mode, TRUE);
    // Comes after both pictures have been started, so one event serves the two.
    ServeAnimationRequest();
    state.ShownTuningMode = mode;
  }
  Refresh(title);
  Refresh(first);
  Refresh(second);
}

EFI_STATUS NextTuningMode(NodeDescriptor *Descriptor, VOID *Detail) {
  // A call with a Detail is accepted but changes neither mode nor focus.
  if (Detail != nullptr) return EFI_SUCCESS;
  gToolkit.Pages.CurrentFocus = Descriptor;
  Pick(StepNext(gPages.DashboardTuningMode));
  return EFI_SUCCESS;
}

EFI_STATUS PrevTuningMode(NodeDescriptor *Descriptor, VOID *Detail) {
  if (Detail != nullptr) return EFI_SUCCESS;
  gToolkit.Pages.CurrentFocus = Descriptor;
  Pick(StepPrev(gPages.DashboardTuningMode));
  return EFI_SUCCESS;
}

// Passing no descriptor means that a step made this way clears CurrentFocus.
EFI_STATUS NextTuningModeButton(NodeDescriptor *, VOID *Detail) { return NextTuningMode(nullptr, Detail); }

}  // namespace vexo::pages
