// The boot page: a row per shown "BootOrder" entry on a stack the user reorders by dragging;
// the stack merges the new order back by option number (entries without a row keep their
// places) and Save or Esc asks whether to write it.
#include <cstring>
#include <vector>

#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionRecord.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/dialogs/PageSlots.h"
#include "pages/start/AddedRows.h"
#include "pages/start/BootOptionKind.h"
#include "pages/start/StartLayouts.h"
#include "pages/start/StartPages.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::BootOrderStackData;
using toolkit::gToolkit;
using toolkit::NodeDescriptor;
using toolkit::ResidentPage;

constexpr AddedRowTemplate kBootRowTemplate = {toolkit::Code(toolkit::WidgetKind::Button),
                                               toolkit::Code(toolkit::ValueKind::Text), kBootRowSubKind};
constexpr UINTN kBootRowDataSize = 40;  // {u64 option number, 32 zero bytes}
// Left without a row before any option lookup, yet still copied into the full order.
constexpr UINT16 kPlaceholderEntry = 0xFFFF;

// Searches the page kept in gPages, so a newly built page must be stored there before its stack
// can be found this way.
LayoutNode *BootStack() { return toolkit::FindNodeById(gPages.StartPages.Boot.Root(), kBootStackKey); }

UINT32 RowStyle(UINT16 OptionNumber) {
  switch (GetBootOptionKind(OptionNumber)) {
    case BootOptionKind::Floppy: return kBootRowFloppyStyle;
    case BootOptionKind::CdRom: return kBootRowCdRomStyle;
    case BootOptionKind::Usb: return kBootRowUsbStyle;
    case BootOptionKind::Other: break;
  }
  return kBootRowOtherStyle;
}

// An entry gets a row when it names a boot option that is not hidden.
BOOLEAN IsShownEntry(UINT16 Entry) {
  // Tested first, so the placeholder gets no row even if a boot option had that number.
  if (Entry == kPlaceholderEntry) return FALSE;
  const BootOptionRecord *option = FindBootOption(Entry);
  return option != nullptr && !option->IsHidden();
}

// The stack's rows and the orders they were made from let go.
VOID ForgetRows(LayoutNode *Stack) {
  StartPagesState &start = gPages.StartPages;
  FreeAddedRows(Stack);
  // A null stack skips only this part; the two order arrays below are freed either way.
  if (BootOrderStackData *data = Stack != nullptr ? toolkit::BootOrderStackOf(Stack->Descriptor) : nullptr) {
    // The stack's data merely borrows the two arrays, so its addresses and counts are cleared
    // before the arrays are freed.
    data->FullOrder = data->ShownOrder = 0;
    data->FullCount = data->ShownCount = 0;
  }
  FreeAndClear(&start.BootRowsFullOrder);
  FreeAndClear(&start.BootRowsShownOrder);
}

// The stack's data block becomes the boot-order block: where the edited order is kept.
EFI_STATUS GiveStackOrderBlock(LayoutNode *Stack) {
  // Allocated before the old block is let go, so a failed allocation leaves the node with the
  // block it had. Stack must not be null.
  auto *data = static_cast<BootOrderStackData *>(AllocateZeroPool(sizeof(BootOrderStackData)));
  if (data == nullptr) return EFI_OUT_OF_RESOURCES;
  data->Routines.Header.BlockSize = sizeof(BootOrderStackData);
  // These are the addresses of the global pointer and size, not of an order, so an edited order
  // lives outside the page and is not freed with it. OpenBootPage checks the same pointer to
  // decide whether to rebuild.
  data->EditedOrder = (UINT64)(UINTN)&gPages.DashboardBootOrder;
  data->EditedSize = (UINT64)(UINTN)&gPages.DashboardBootOrderSize;
  FreeAndClear(&Stack->Descriptor->Data);
  Stack->Descriptor->Data = data;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS FillBootOrderRows() {
  LayoutNode *stack = BootStack();
  BootOrderStackData *data = stack != nullptr ? toolkit::BootOrderStackOf(stack->Descriptor) : nullptr;
  if (data == nullptr) return EFI_NOT_READY;
  // The old rows go before the variable is read, so a missing or empty order leaves an empty stack
  // rather than stale rows.
  ForgetRows(stack);
  const std::vector<UINT16> order = ReadStoredOrder(u"BootOrder");
  if (order.empty()) return EFI_NOT_FOUND;
  const UINTN bytes = order.size() * sizeof(UINT16);
  StartPagesState &start = gPages.StartPages;
  // Both arrays get room for the whole order, since the shown entries can be at most as many. With
  // a stored order of 3, 0xFFFF, 1 where option 1 is hidden, the full order holds three entries
  // and the shown order just 3.
  start.BootRowsFullOrder = static_cast<UINT16 *>(AllocateZeroPool(bytes));
  start.BootRowsShownOrder = static_cast<UINT16 *>(AllocateZeroPool(bytes));
  if (start.BootRowsFullOrder == nullptr || start.BootRowsShownOrder == nullptr) {
    ForgetRows(stack);
    return EFI_OUT_OF_RESOURCES;
  }
  UINT16 shown = 0;
  for (UINTN i = 0; i < order.size(); ++i) {
    const UINT16 entry = order[i];
    // Copied before the filter below, so entries without a row keep their position in the full
    // order.
    start.BootRowsFullOrder[i] = entry;
    if (!IsShownEntry(entry)) continue;
    LayoutNode *row = AppendAddedRow(stack, kBootRowTemplate, RowStyle(entry), kBootRowDataSize);
    if (row == nullptr) {
      // One failed row drops them all, so the stack does not show part of the order as if it were
      // the whole.
      ForgetRows(stack);
      return EFI_OUT_OF_RESOURCES;
    }
    // Widened because the row's data begins with a 64-bit number; copying the 16-bit entry at that
    // size would read past it.
    const UINT64 number = entry;
    std::memcpy(row->Descriptor->Data, &number, sizeof(number));
    start.BootRowsShownOrder[shown++] = entry;
  }
  // Handed to the stack only once each row is made; until then its counts stay at the zero
  // ForgetRows left. StartPagesState still owns the arrays.
  data->FullOrder = (UINT64)(UINTN)start.BootRowsFullOrder;
  data->FullCount = (UINT16)order.size();
  data->ShownOrder = (UINT64)(UINTN)start.BootRowsShownOrder;
  data->ShownCount = shown;
  return EFI_SUCCESS;
}

// The new page is built aside first, so a failure before the swap leaves the old page and its slot
// as they were.
VOID BuildBootPage() {
  const StaticPageTable &table = BootPageLayoutTable();
  StaticPage fresh;
  EFI_STATUS status = BuildStaticPage(table, &fresh);
  LayoutNode *stack = !EFI_ERROR(status) ? toolkit::FindNodeById(fresh.Root(), kBootStackKey) : nullptr;
  if (!EFI_ERROR(status)) status = GiveStackOrderBlock(stack);
  if (EFI_ERROR(status)) {
    ReleaseStaticPage(&fresh);
    DebugPrint(kDebugError, u"Boot page not built: %r\n", status);
    return;
  }
  // Must come before the assignment below, because it releases whatever page gPages holds at that
  // moment.
  ReleaseBootPage();
  gPages.StartPages.Boot = fresh;
  gToolkit.Pages.WidgetTreeChanged = TRUE;
  ResidentSlot(ResidentPage::Boot) = fresh.Root();
  // Finds its stack through gPages, so it can run only after the new page is stored. Its failure
  // does not undo the page, which then stands without rows.
  status = FillBootOrderRows();
  if (EFI_ERROR(status) && status != EFI_NOT_FOUND) DebugPrint(kDebugError, u"Boot page rows not made: %r\n", status);
  // The table also carries the four row styles, so it is applied after the rows have joined the
  // tree.
  toolkit::ApplyStyleTable(fresh.Root(), table.Styles);
}

VOID ReleaseBootPage() {
  StartPagesState &start = gPages.StartPages;
  LayoutNode *stack = BootStack();
  // The rows' widgets go with the page's; their blocks after it.
  if (LayoutNode *root = start.Boot.Root(); root != nullptr && root->Widget != nullptr) toolkit::DetachNodeWidgets(root);
  // Reaches the rows and the order block through the stack node, so it has to run before the page
  // that owns the node is released.
  ForgetRows(stack);
  ReleaseStaticPage(&start.Boot);
  ResidentSlot(ResidentPage::Boot) = nullptr;
}

// Writes nothing itself: it only opens the question, passing the action that stands for saving the
// boot order.
EFI_STATUS OnBootPageSave(NodeDescriptor *, VOID *) {
  toolkit::AskSaveAndExitSetup(kActionSaveBootOrder);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
