// The dashboard's build at setup start: the board's facts into the page's strings in every
// language, then the page (the charts' forms, the logo row left out when the board asks, the
// memory-profile list and the boot-order stack's blocks, the SATA rows left unlinked when
// "Setup" hides them), its FAQ panel and its fan rows.
#include <cstring>
#include <iterator>

#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/TuningMode.h"
#include "pages/builder/LayoutCodes.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/fans/FanRecords.h"
#include "pages/fans/FanTuningLayout.h"
#include "pages/forms/FormPageNodes.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "widgets/FanProfileChart.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

// A zero-based index into the "Setup" bytes, which is why SataRowsHidden asks for a copy of 246 +
// 1 = 247 bytes.
constexpr UINTN kSataHiddenByte = 246;
constexpr UINT32 kTemperatureChartKey = 0xB023;
constexpr UINT32 kFanChartKey = 0xB057;
// Property ids are a number range of their own: 361 here has nothing to do with string 361, the
// "CPU FAN" label in the layout.
constexpr UINT32 kChartModeProperty = 387;
constexpr UINT32 kChartRecordProperty = 361;
constexpr UINT32 kFanChartWidth = 236, kFanChartHeight = 143;
constexpr UINT32 kCpuFanId = 14;

// The temperature chart draws a series of samples up to 100; the fan chart a fan's curve.
constexpr UINT8 kTemperatureChartMode[16] = {0, 0, 0, 0, 0, 0, 0x64, 0};
constexpr UINT8 kFanChartMode[16] = {1, 0, 0, 0, 0, 0, 0x64, 0, 0, 0, 0x64, 0};
// Entry i belongs to DIMM slot i, and each id is the string of one label row in the layout.
constexpr EFI_STRING_ID kDimmStrings[] = {294, 296, 298, 300};
constexpr EFI_STRING_ID kStorageStrings[] = {311, 313, 315, 317, 319, 321, 323};

DashboardState &State() { return gPages.Dashboard; }

// A readout's text into the string; a missing text leaves it as it was.
VOID FillFromText(EFI_STRING_ID Id, EFI_STATUS Status, CHAR16 *Text, const CHAR16 *Prefix = nullptr) {
  if (!EFI_ERROR(Status) && Text != nullptr) {
    if (Prefix != nullptr)
      SetHiiStringPrintf(kOwnPackageList, Id, u"%s%s", Prefix, (const CHAR16 *)Text);
    else
      SetHiiStringPrintf(kOwnPackageList, Id, u"%s", (const CHAR16 *)Text);
  }
  // The text is freed on every path, also when the status is an error. Only this function's copy
  // of the pointer is cleared, so a caller must not touch its own afterwards.
  FreeAndClear(&Text);
}

// A PrefixId of 0 means no prefix. FillItem(282, 2, 281) reads board item 2 and writes string 281
// followed by that text into string 282.
VOID FillItem(EFI_STRING_ID Id, UINTN Item, EFI_STRING_ID PrefixId = 0) {
  CHAR16 *text = nullptr;
  UINT64 raw = 0;
  const EFI_STATUS status = gBoardInfoTable.GetBoardItemText(Item, &text, &raw);
  CHAR16 *prefix = PrefixId != 0 ? GetHiiString(kOwnPackageList, PrefixId, nullptr) : nullptr;
  FillFromText(Id, status, text, PrefixId != 0 ? (prefix != nullptr ? prefix : u"") : nullptr);
  // The prefix is freed only here because FillFromText still reads it; the item's text has already
  // been freed there.
  FreeAndClear(&prefix);
}

VOID FillBoardFacts() {
  FillItem(279, 0);
  FillItem(280, 1);
  FillItem(282, 2, 281);
  FillItem(284, 8, 283);
  const UINTN dimms = (UINTN)gBoardInfoTable.DimmSlotCount;
  // Both limits are needed. Two slots fill strings 294 and 296 and leave 298 and 300 as they were;
  // a board reporting six slots stops after the fourth string.
  for (UINTN i = 0; i < dimms && i < std::size(kDimmStrings); ++i) {
    CHAR16 *text = nullptr;
    const EFI_STATUS status = gBoardInfoTable.GetDimmText(i, &text);
    FillFromText(kDimmStrings[i], status, text);
  }
  const UINTN ports = (UINTN)gBoardInfoTable.StoragePortCount;
  for (UINTN i = 0; i < ports && i < std::size(kStorageStrings); ++i) {
    // The port list keeps its texts.
    CHAR16 *text = nullptr;
    if (!EFI_ERROR(gBoardInfoTable.GetStoragePortText(i, &text)) && text != nullptr)
      SetHiiStringPrintf(kOwnPackageList, kStorageStrings[i], u"%s", (const CHAR16 *)text);
  }
}

// Walks the page's flat node array rather than the tree, so a node that was unlinked from its
// parent is still found. The first match wins, which matters for a key used more than once, such
// as 0xB079.
LayoutNode *NodeByKey(UINT32 Key) {
  StaticPage &page = State().Page;
  for (UINT32 i = 0; i < page.Count; ++i) {
    if (page.Nodes[i].Key == Key) return &page.Nodes[i];
  }
  return nullptr;
}

// Gives the node a new data block of Size bytes (the builder's one freed); FALSE when memory
// ran out (the old block stays).
template <class Block>
Block *ReplaceBlock(LayoutNode *Node) {
  // A missing node gives the same null as failed memory, so SetSpecialBlocks reports
  // EFI_OUT_OF_RESOURCES for both.
  if (Node == nullptr || !HasDescriptor(Node->Descriptor)) return nullptr;
  auto *block = static_cast<Block *>(AllocateZeroPool(sizeof(Block)));
  if (block == nullptr) return nullptr;
  const auto *old = static_cast<const StaticItemData *>(Node->Descriptor->Data);
  // The routine the builder bound to the row is carried over before the old block is freed; the
  // other fields start at zero. The cast requires every Block type to begin with the
  // StaticItemData header.
  reinterpret_cast<StaticItemData *>(block)->Callback = old != nullptr ? old->Callback : 0;
  reinterpret_cast<StaticItemData *>(block)->BlockSize = (UINT16)sizeof(Block);
  FreePoolBlock(Node->Descriptor->Data);
  Node->Descriptor->Data = block;
  return block;
}

// The drop-down's list block and the stack's boot-order block (its routine and where the
// edited order is kept).
EFI_STATUS SetSpecialBlocks() {
  if (ReplaceBlock<StaticListData>(NodeByKey(0xB039)) == nullptr) return EFI_OUT_OF_RESOURCES;
  BootOrderStackData *stack = ReplaceBlock<BootOrderStackData>(NodeByKey(0xB074));
  if (stack == nullptr) return EFI_OUT_OF_RESOURCES;
  // The block holds plain 64-bit addresses of fields in gPages, so those fields must stay where
  // they are for as long as the page exists.
  stack->EditedOrder = (UINT64)(UINTN)&gPages.DashboardBootOrder;
  stack->EditedSize = (UINT64)(UINTN)&gPages.DashboardBootOrderSize;
  return EFI_SUCCESS;
}

// The SATA list's rows stay out of the tree while "Setup" hides them.
VOID UnlinkSataRows() {
  LayoutNode *list = NodeByKey(kSataListKey);
  // The loop below takes the first child until none is left, so it ends only because
  // RemoveChildNode moves FirstChild on.
  if (list == nullptr || !SataRowsHidden()) return;
  while (list->FirstChild != nullptr) RemoveChildNode(list, list->FirstChild);
}

VOID SetPointerProperty(LayoutNode *Node, UINT32 Id, const VOID *Pointer) {
  if (Node == nullptr) return;
  // The address of the parameter is passed, so the property's value is the pointer itself and not
  // the data behind it. What it points to must therefore outlive the node; both callers pass
  // static tables or fields of gPages.
  const EFI_STATUS status = AppendProperty(&Node->Properties, Id, sizeof(Pointer), &Pointer);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Dashboard chart property %d not set: %r\n", Id, status);
}

// The CPU fan's live record converted for the fan chart (an empty record before any load).
VOID ConvertCpuFanRecord() {
  FAN_RECORD &chart = gPages.Dashboard.FanChartRecord;
  const FanRecord *live = LiveFanRecord(kCpuFanId);
  // The live record is copied first because the conversion below changes the curves in place; the
  // live one must keep its own units.
  chart = live != nullptr ? *live : FAN_RECORD{};
  for (FAN_CURVE &curve : chart.Curves) FanCurveToChart(&curve, kFanChartWidth, kFanChartHeight);
}

}  // namespace

BOOLEAN SataRowsHidden() {
  const UINT8 *setup = FindSetupCopy(kSataHiddenByte + 1);
  // Only the value 1 hides the rows. Without a "Setup" copy they stay visible.
  return setup != nullptr && setup[kSataHiddenByte] == 1;
}

// Looks up by style id through the tree, unlike NodeByKey, so it needs a built page and doesn't
// reach unlinked rows. The two ids can differ: the boot stack has key 0xB074 but style
// kStyleBootStack.
LayoutNode *DashboardNodeById(UINT32 StyleId) {
  LayoutNode *root = State().Page.Root();
  if (root == nullptr) return nullptr;
  if (root->StyleId == StyleId) return root;
  return FindNodeById(root, StyleId);
}

VOID PrepareDashboardFanChart() {
  ConvertCpuFanRecord();
  LayoutNode *chart = NodeByKey(kFanChartKey);
  SetPointerProperty(chart, kChartModeProperty, kFanChartMode);
  SetPointerProperty(chart, kChartRecordProperty, &gPages.Dashboard.FanChartRecord);
}

VOID RefreshDashboardFanChart() {
  ConvertCpuFanRecord();
  LayoutNode *node = NodeByKey(kFanChartKey);
  CSetupItem *item = node != nullptr && node->Widget != nullptr ? node->Widget->AsSetupItem() : nullptr;
  // The class is checked before the cast, and a node whose widget has not been made yet has
  // already ended up as a null item.
  if (item == nullptr || !item->IsKindOf(widgets::CFanProfileChart::kClass)) return;
  auto *chart = static_cast<widgets::CFanProfileChart *>(item);
  chart->Record() = gPages.Dashboard.FanChartRecord;
  if (CView *view = chart->GetView()) {
    view->MarkContentDirty();
    view->InvalidateContent();
  }
}

EFI_STATUS BuildDashboardPage() {
  LayoutRecord rows[kDashboardRowCount + 1] = {};
  const std::span<const LayoutRecord> table = DashboardLayoutTable();
  for (UINTN i = 0; i < table.size(); ++i) rows[i] = table[i];
  // The layout has 92 rows, so count starts at 93. With the logo removed it is 92, and the span
  // below, which leaves out the end row, holds 91.
  UINT32 count = kDashboardRowCount + 1;  // with the end row
  if (gToolkit.Session.BoardItemFlag != 0) {
    const UINT32 logo = kDashboardLogoKey;
    const EFI_STATUS status = RemoveLayoutRecordsById(rows, &count, &logo, 1);
    if (EFI_ERROR(status)) return status;
  }
  const StaticPageTable page = {std::span<const LayoutRecord>(rows, count - 1), DashboardRules(), kDashboardRootSubKind,
                                DashboardStyleTable(), (UINT16)sizeof(StaticItemRoutines)};
  EFI_STATUS status = BuildStaticPage(page, &State().Page);
  if (EFI_ERROR(status)) return status;
  // This has to follow the build, since it replaces blocks the builder made, and precede
  // FillMemoryProfileRecord, which writes the selection into the new list block.
  status = SetSpecialBlocks();
  if (EFI_ERROR(status)) return status;
  UnlinkSataRows();
  SetPointerProperty(NodeByKey(kTemperatureChartKey), kChartModeProperty, kTemperatureChartMode);
  PrepareDashboardFanChart();
  FillMemoryProfileRecord();
  return EFI_SUCCESS;
}

VOID BuildDashboardFaqPanel() {
  const StaticPageTable table = {DashboardFaqLayoutTable(), DashboardFaqRules(), 0x10100, DashboardStyleTable()};
  const EFI_STATUS status = BuildStaticPage(table, &State().FaqPage);
  // A failure is only logged: the dashboard works without the panel, and the FAQ routines return
  // early when it has no root.
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Dashboard FAQ panel not built: %r\n", status);
}

VOID BuildDashboardFanRows() {
  LayoutNode *list = DashboardNodeById(kStyleFanList);
  if (list == nullptr) return;
  const std::span<const DashboardReadout> readouts = DashboardReadoutTable();
  UINTN count = (UINTN)gBoardInfoTable.DashboardFanRows;
  // The clamp keeps the index below within the fan entries at the head of the readout table.
  if (count > kDashboardFanRowCount) count = kDashboardFanRowCount;
  auto append = [](LayoutNode *Parent, UINT32 Widget, UINT32 Style, EFI_STRING_ID Text) -> LayoutNode * {
    LayoutNode *node = NewStaticNode(Text != 0 ? layout::kSubKindText : 0, sizeof(StaticItemData));
    if (node == nullptr) return nullptr;
    node->WidgetKind = Widget;
    node->StyleId = Style;
    node->DirtyLevel = kDirtyValue;
    if (Text != 0) {
      static_cast<StaticItemData *>(node->Descriptor->Data)->StringId = Text;
      node->ValueKind = Code(ValueKind::Text);
    }
    AppendChildNode(Parent, node);
    return node;
  };
  for (UINTN i = 0; i < count; ++i) {
    LayoutNode *row = append(list, Code(WidgetKind::PageContainer), kStyleFanRow, 0);
    if (row == nullptr) break;
    // The row is recorded before its children are added, so ReleaseDashboard also frees a row left
    // half filled when memory runs out.
    State().FanRows.push_back(row);
    if (append(row, Code(WidgetKind::AnimatedImage), kStyleFanIcon, 0) == nullptr ||
        append(row, Code(WidgetKind::TextLabel), kStyleFanLabel, readouts[i].LabelStringId) == nullptr ||
        append(row, Code(WidgetKind::TextLabel), kStyleFanValue, readouts[i].ValueStringId) == nullptr)
      break;
  }
  // These nodes are not in the layout table, so they get their styles here, once all are linked
  // under the list.
  ApplyStyleTable(list, DashboardStyleTable());
}

VOID ReleaseDashboard() {
  DashboardState &state = State();
  for (LayoutNode *row : state.FanRows) {
    // Fan rows are allocated one by one outside the page's node array. They must be unlinked and
    // freed while their parent list still exists, hence before the page is released.
    if (row->Parent != nullptr) RemoveChildNode(row->Parent, row);
    FreeNodeTree(row);
  }
  state.FanRows.clear();
  FreeBootPriorityRows(DashboardNodeById(kStyleBootStack));
  ReleaseStaticPage(&state.FaqPage);
  ReleaseStaticPage(&state.Page);
  FreeListTexts(&state.ProfileTexts);
  state.Built = FALSE;
  state.Shown = FALSE;
}

VOID FillDashboardInfo() {
  // Releasing first lets the whole build run again. It also clears Built, so the early return
  // below leaves DashboardRoot returning null.
  ReleaseDashboard();
  FillBoardFacts();
  CheckTuningOverride();
  ReadDashboardTuningMode();
  if (EFI_ERROR(BuildDashboardPage())) {
    ReleaseStaticPage(&State().Page);
    return;
  }
  BuildDashboardFaqPanel();
  BuildDashboardFanRows();
  State().Built = TRUE;
}

LayoutNode *DashboardRoot() { return State().Built ? State().Page.Root() : nullptr; }

}  // namespace vexo::pages
