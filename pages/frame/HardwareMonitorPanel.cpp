// The hardware-monitor panel: a title row and label/value rows per section, two items a line
// (the last of an odd count takes the full width), separators between sections; and its tick,
// which reads one readout into its value string and redraws the panel after every eleventh.
#include "pages/frame/HardwareMonitorPanel.h"

#include <iterator>

#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/frame/AdvancedFrame.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr UINT32 kSubKindText = 0x10013;

// Rows stand in the order they are shown. A value id must also appear in kInfoReadoutTable,
// because the tick writes its text by string id: the label showing string 209 changes when the
// readout of board item 2 is written to 209.
constexpr HardwareMonitorRow kCpuRows[] = {
    {2, 208, 209, 4}, {6, 210, 211, 4}, {3, 212, 213, 4}, {4, 216, 217, 4}, {5, 214, 215, 4},
};
constexpr HardwareMonitorRow kMemoryRows[] = {{9, 219, 220, 4}, {10, 221, 223, 4}, {12, 225, 226, 4}};
constexpr HardwareMonitorRow kVoltageRows[] = {{15, 228, 229, 4}, {14, 230, 231, 4}, {13, 232, 233, 4}};

// Count is a member pointer, so the table can be constant while the number of rows is read from
// gBoardInfoTable when the panel is built.
struct PanelSection {
  EFI_STRING_ID TitleId;
  std::span<const HardwareMonitorRow> Rows;
  UINT64 BoardInfoTable::*Count;
};
constexpr PanelSection kSections[] = {
    {207, kCpuRows, &BoardInfoTable::CpuPanelRows},
    {218, kMemoryRows, &BoardInfoTable::MemoryPanelRows},
    {227, kVoltageRows, &BoardInfoTable::VoltagePanelRows},
};

constexpr InfoReadout kInfoReadoutTable[] = {
    {2, 208, 209},   // CPU frequency
    {6, 210, 211},   // CPU temperature
    {3, 212, 213},   // APU frequency
    {5, 214, 215},   // core voltage
    {4, 216, 217},   // ratio
    {9, 219, 220},   // memory frequency
    {10, 221, 223},  // DRAM voltage
    {12, 225, 226},  // memory capacity
    {15, 228, 229},  // +12 V
    {14, 230, 231},  // +5 V
    {13, 232, 233},  // +3.3 V
};
// OnInfoLineTick wraps its index at kInfoReadoutCount, so a shorter table would be read past its
// end and a longer one never fully shown.
static_assert(std::size(kInfoReadoutTable) == kInfoReadoutCount);

// Makes one node and hangs it under Parent. A Text of 0 gives a node without a string, as used for
// rows and separators. On null nothing was appended.
LayoutNode *AppendPanelNode(LayoutNode *Parent, UINT32 Widget, UINT32 Style, EFI_STRING_ID Text) {
  LayoutNode *node = NewStaticNode(Text != 0 ? kSubKindText : 0, 0);
  if (node == nullptr) return nullptr;
  node->WidgetKind = Widget;
  node->StyleId = Style;
  if (Text != 0) {
    static_cast<StaticItemData *>(node->Descriptor->Data)->StringId = Text;
    node->ValueKind = Code(ValueKind::Text);
    node->DisplayFormat = Code(DisplayFormat::TextLimits);
  }
  AppendChildNode(Parent, node);
  // Only direct children of the panel body are recorded; labels hang under a row, whose style id
  // differs.
  if (Parent->StyleId == kStylePanelBody) gPages.Frame.PanelNodes.push_back(node);
  return node;
}

// One section; FALSE when a node could not be made.
BOOLEAN BuildSection(LayoutNode *Body, const PanelSection &Section, UINTN Count) {
  LayoutNode *title = AppendPanelNode(Body, Code(WidgetKind::RowContainer), kPanelTitleRow, 0);
  if (title == nullptr || AppendPanelNode(title, Code(WidgetKind::TextLabel), kPanelTitleLabel, Section.TitleId) == nullptr)
    return FALSE;
  for (UINTN i = 0; i < Count; ++i) {
    const HardwareMonitorRow &row = Section.Rows[i];
    // With 5 items the one at index 4 is wide, with 3 the one at index 2, with 4 none.
    const BOOLEAN wide = Count % 2 == 1 && i + 1 == Count;
    LayoutNode *item = AppendPanelNode(Body, Code(WidgetKind::RowContainer), wide ? kPanelItemRowWide : kPanelItemRow, 0);
    if (item == nullptr) return FALSE;
    if (AppendPanelNode(item, Code(WidgetKind::TextLabel), wide ? kPanelItemLabelWide : kPanelItemLabel, row.LabelStringId) == nullptr ||
        AppendPanelNode(item, Code(WidgetKind::TextLabel), wide ? kPanelItemValueWide : kPanelItemValue, row.ValueStringId) == nullptr)
      return FALSE;
  }
  return TRUE;
}

BOOLEAN IsPointerBusyNow() {
  CPointerDevice *device = gToolkit.PointerDevice.get();
  return device != nullptr && IsPointerBusy(device);
}

}  // namespace

std::span<const InfoReadout> InfoReadoutTable() { return kInfoReadoutTable; }

VOID BuildHardwareMonitorPanel() {
  LayoutNode *body = FrameNodeById(kStylePanelBody);
  if (body == nullptr) return;
  BOOLEAN built = FALSE;
  for (const PanelSection &section : kSections) {
    // The board's count is cut to the rows that exist, so 7 CPU rows would become 5. A count of 0
    // drops the section with its title and separator.
    UINTN count = (UINTN)(gBoardInfoTable.*section.Count);
    if (count > section.Rows.size()) count = section.Rows.size();
    if (count == 0) continue;
    // A separator is added only after a section has been built, so none leads the panel. With
    // counts 0, 3 and 3 there is a single one, before the voltage title.
    if (built && AppendPanelNode(body, Code(WidgetKind::ImageBox), kPanelSeparator, 0) == nullptr) break;
    if (!BuildSection(body, section, count)) break;
    built = TRUE;
  }
  // Reached after a break too, so nodes appended before a failure still get their styles.
  ApplyStyleTable(body, AdvancedFrameStyleTable());
}

}  // namespace vexo::pages

namespace vexo::toolkit {

VOID OnInfoLineTick() {
  // A skipped tick leaves the position alone, so the same readout is next.
  if (pages::IsPointerBusyNow()) return;
  pages::FrameState &frame = pages::gPages.Frame;
  // Position 11 is met on the tick after the last readout. That tick redraws the panel, goes back
  // to 0 and still reads entry 0, so a full round takes eleven ticks. The position is reset even
  // when the panel body is not found.
  if (frame.InfoReadoutPos >= pages::kInfoReadoutCount) {
    if (LayoutNode *panel = pages::FrameNodeById(pages::kStylePanelBody)) {
      UpdateNodeValues(panel);
      panel->DirtyLevel = kDirtyValue;
      RefreshNodeTree(panel);
    }
    frame.InfoReadoutPos = 0;
  }
  const pages::InfoReadout &readout = pages::kInfoReadoutTable[frame.InfoReadoutPos];
  CHAR16 *text = nullptr;
  UINT64 raw = 0;
  if (!EFI_ERROR(pages::GetBoardItemText(readout.BoardItem, &text, &raw)) && text != nullptr) {
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it is. When the read fails, this is skipped and the string keeps its earlier text.
    SetHiiStringPrintf(kOwnPackageList, readout.ValueStringId, u"%s", (const CHAR16 *)text);
  }
  FreeAndClear(&text);
  // Moves on after a failed read as well, so one unreadable item does not hold up the others.
  ++frame.InfoReadoutPos;
}

}  // namespace vexo::toolkit
