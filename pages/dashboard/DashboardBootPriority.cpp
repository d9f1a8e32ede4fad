// The boot priority on the dashboard: one row per boot option of the cached "BootOrder" that
// is shown (placeholders and hidden options get none), reordered by dragging; the edited order
// is merged by option number and copied into the cached "BootOrder" only while it holds the
// same entries. "Switch all" gives the list the whole column or gives the tuning section back.
#include <cstring>

#include <uefi/LoadOption.h>

#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOrderMerge.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/merge/OptionLists.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/start/BootOptionKind.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/View.h"
#include "widgets/ScrollStackContainer.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr UINT16 kBootRowBlock = 40;
constexpr UINT16 kPlaceholder = 0xFFFF;
// Heights and positions are in unscaled units. 230 + 311 = 541, so the section's lower edge stays
// put when the view is switched.
constexpr INT32 kTuningHeight = 228;
constexpr INT32 kCompactSectionY = 230, kCompactSectionHeight = 311, kCompactStackHeight = 245;
constexpr INT32 kFullSectionHeight = 541, kFullStackHeight = 473;

DashboardState &State() { return gPages.Dashboard; }

// An option number without a record gets no row either.
BOOLEAN ShowsRow(UINT16 Number) {
  if (Number == kPlaceholder) return FALSE;
  const BootOptionRecord *option = FindBootOption(Number);
  return option != nullptr && (option->Attributes & LOAD_OPTION_HIDDEN) == 0;
}

// The style follows the option's kind: kind 2 gives 47228 + 2 = 47230. Returns null when the node
// cannot be allocated.
LayoutNode *NewBootRow(UINT16 Number) {
  LayoutNode *row = NewStaticNode(kSubKindBootRow, kBootRowBlock);
  if (row == nullptr) return nullptr;
  static_cast<StaticItemData *>(row->Descriptor->Data)->StringId = Number;  // the option number
  row->WidgetKind = Code(WidgetKind::Button);
  row->ValueKind = Code(ValueKind::Text);
  row->StyleId = kStyleBootRowBase + (UINT32)GetBootOptionKind(Number);
  row->WantsCallback = 1;
  row->DirtyLevel = kDirtyValue;
  return row;
}

CView *ViewOf(LayoutNode *Node) { return Node != nullptr && Node->Widget != nullptr ? Node->Widget->GetView() : nullptr; }

// Does nothing while the node has no view. The scaled height is cut to a whole number: 228 at
// scale 1.5 gives 342.
VOID SetHeight(LayoutNode *Node, INT32 Height) {
  if (CView *view = ViewOf(Node)) view->SetHeight((INT32)(Height * gToolkit.ScaleY));
}

}  // namespace

// Makes the rows from a private copy of the cached "BootOrder". On success the state owns both
// arrays and the stack's block only points at them. The state's pointers are overwritten without
// being freed, so a second build needs FreeBootPriorityRows first.
VOID BuildBootPriorityPanel() {
  DashboardState &state = State();
  LayoutNode *stack = DashboardNodeById(kStyleBootStack);
  BootOrderStackData *block = stack != nullptr ? BootOrderStackOf(stack->Descriptor) : nullptr;
  if (block == nullptr || gVariableCache.WorkingCount <= kBootOrderVariableIndex) return;
  UINT64 size = 0;
  auto *order = static_cast<UINT16 *>(CopyCachedVariable((UINT32)kBootOrderVariableIndex, &size));
  const UINTN count = (UINTN)(size / sizeof(UINT16));
  // The counts are kept in 16 bits, so a longer order is refused rather than cut.
  if (order == nullptr || count == 0 || count > 0xFFFF) {
    FreeAndClear(&order);
    return;
  }
  // Sized for the whole order, since every entry may turn out to be shown.
  auto *shown = static_cast<UINT16 *>(AllocateZeroPool(count * sizeof(UINT16)));
  if (shown == nullptr) {
    FreeAndClear(&order);
    return;
  }
  UINT16 rows = 0;
  for (UINTN i = 0; i < count; ++i) {
    if (!ShowsRow(order[i])) continue;
    LayoutNode *row = NewBootRow(order[i]);
    // Rows made so far stay in use; shown holds just their numbers, while the full order keeps all
    // entries.
    if (row == nullptr) break;
    AppendChildNode(stack, row);
    state.BootRows.push_back(row);
    // Keeps shown in step with the rows: the order {3, 0xFFFF, 1}, with 3 and 1 visible, gives
    // shown {3, 1}, ShownCount 2 and FullCount 3.
    shown[rows++] = order[i];
  }
  // The stack merges a reorder into the order its rows were made from.
  state.BootRowsOrder = order;
  state.BootRowsOrderCount = (UINT16)count;
  state.ShownBootOrder = shown;
  state.ShownBootCount = rows;
  block->FullOrder = (UINT64)(UINTN)order;
  block->FullCount = (UINT16)count;
  block->ShownOrder = (UINT64)(UINTN)shown;
  block->ShownCount = rows;
  // Runs after the rows are attached, so the tree it is given already holds them.
  ApplyStyleTable(stack, DashboardStyleTable());
  stack->DirtyLevel = kDirtyRebuild;
}

// Undoes BuildBootPriorityPanel. The rows go first, then the block's pointers are cleared, and
// only then are the arrays they point at freed.
VOID FreeBootPriorityRows(LayoutNode *Panel) {
  DashboardState &state = State();
  for (LayoutNode *row : state.BootRows) {
    // The remembered focus may be a row's descriptor, which would dangle once the row is freed.
    if (row->Descriptor == state.ReturnFocus) state.ReturnFocus = nullptr;
    // Detached before it is freed, so the parent keeps no link to a dead node.
    if (row->Parent != nullptr) RemoveChildNode(row->Parent, row);
    FreeNodeTree(row);
  }
  state.BootRows.clear();
  if (BootOrderStackData *block = Panel != nullptr ? BootOrderStackOf(Panel->Descriptor) : nullptr) {
    block->FullOrder = block->ShownOrder = 0;
    block->FullCount = block->ShownCount = 0;
  }
  FreeAndClear(&state.BootRowsOrder);
  FreeAndClear(&state.ShownBootOrder);
  state.BootRowsOrderCount = state.ShownBootCount = 0;
}

// Changes the cached working copy in place and nothing else. With {1, 2, 3} cached, an edited {3,
// 1, 2} is copied, while {3, 1, 4} leaves the cache as it was.
VOID ApplyBootPriority() {
  const UINT16 *edited = gPages.DashboardBootOrder;
  if (edited == nullptr || gVariableCache.Working == nullptr || gVariableCache.WorkingCount <= kBootOrderVariableIndex) return;
  VariableCacheEntry &cached = gVariableCache.Working[kBootOrderVariableIndex];
  // Sizes are in bytes. Their equality lets one count serve both arrays and makes the copy below
  // fit exactly.
  if (cached.Bytes == nullptr || cached.Size != gPages.DashboardBootOrderSize) return;
  const UINTN count = cached.Size / sizeof(UINT16);
  // An option added or removed meanwhile keeps the cached order as it is.
  if (!boot::SameBootOrderEntries(reinterpret_cast<const UINT16 *>(cached.Bytes), count, edited, count)) return;
  std::memcpy(cached.Bytes, edited, cached.Size);
}

// Only records the focus; the order is not touched here.
EFI_STATUS OnBootPriorityEvent(NodeDescriptor *Descriptor, VOID *) {
  gToolkit.Pages.CurrentFocus = Descriptor;
  return EFI_SUCCESS;
}

EFI_STATUS ToggleBootPriorityView(NodeDescriptor *Descriptor, VOID *Detail) {
  // A call that carries a detail is ignored and leaves the view as it is.
  if (Detail != nullptr) return EFI_SUCCESS;
  gToolkit.Pages.CurrentFocus = Descriptor;
  DashboardState &state = State();
  LayoutNode *tuning = DashboardNodeById(kStyleTuningSection);
  LayoutNode *section = DashboardNodeById(kStyleBootSection);
  LayoutNode *stack = DashboardNodeById(kStyleBootStack);
  CView *tuningView = ViewOf(tuning);
  CView *sectionView = ViewOf(section);
  // Without both views nothing is changed, the flag included, so the flag keeps matching what is
  // on screen. A missing stack is tolerated, as SetHeight skips it.
  if (tuningView == nullptr || sectionView == nullptr) return EFI_SUCCESS;
  if (!state.BootPriorityExpanded) {
    tuningView->SetVisible(FALSE);
    // Hidden and also without height, while the section moves to the top and takes the full 541
    // units.
    tuningView->SetHeight(0);
    sectionView->SetX(0);
    sectionView->SetY(0);
    SetHeight(section, kFullSectionHeight);
    SetHeight(stack, kFullStackHeight);
  } else {
    tuningView->SetVisible(TRUE);
    SetHeight(tuning, kTuningHeight);
    sectionView->SetX(0);
    // Positions need the same scaling as heights: 230 at scale 1.5 gives 345, just below the
    // tuning section's 342.
    sectionView->SetY((INT32)(kCompactSectionY * gToolkit.ScaleY));
    SetHeight(section, kCompactSectionHeight);
    SetHeight(stack, kCompactStackHeight);
  }
  // Flipped only after the branch above has read the old value.
  state.BootPriorityExpanded = !state.BootPriorityExpanded;
  // The node's widget kind says the widget is the scroll stack (the class has no identity).
  if (CSetupItem *item = stack != nullptr && stack->Widget != nullptr ? stack->Widget->AsSetupItem() : nullptr;
      item != nullptr && stack->WidgetKind == Code(WidgetKind::ScrollStackContainer)) {
    // The stack's height has just changed, so a scroll position from the former height is not
    // kept.
    static_cast<widgets::CScrollStackContainer *>(item)->ResetScrollPosition();
  }
  sectionView->InvalidateContent();
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
