// The dashboard's live parts: one readout a second into its value string, the fan icons by
// each fan's speed, and after every seventh readout a new CPU temperature sample at the end of
// the chart's series.
#include <cstring>

#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/dashboard/Dashboard.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/View.h"
#include "widgets/AnimatedImage.h"
#include "widgets/FanProfileChart.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr UINT32 kFirstFanItem = 16, kLastFanItem = 22, kPumpItem = 22;
constexpr UINTN kCpuTemperatureSensor = 4;
constexpr UINTN kCpuTemperatureItem = 6;
constexpr EFI_STRING_ID kCpuTemperatureText = 286;
constexpr UINT64 kSlowFanRpm = 999;  // at or below: the slow sequence

template <class T>
T *WidgetOf(LayoutNode *Node) {
  CSetupItem *item = Node != nullptr && Node->Widget != nullptr ? Node->Widget->AsSetupItem() : nullptr;
  return item != nullptr && item->IsKindOf(T::kClass) ? static_cast<T *>(item) : nullptr;
}

VOID Redraw(CSetupItem *Item) {
  CView *view = Item != nullptr ? Item->GetView() : nullptr;
  if (view == nullptr) return;
  view->MarkContentDirty();
  view->InvalidateContent();
}

LayoutNode *ChildWithStyle(LayoutNode *Parent, UINT32 StyleId) {
  for (LayoutNode *child = Parent->FirstChild; child != nullptr; child = child->NextSibling) {
    if (child->StyleId == StyleId) return child;
  }
  return nullptr;
}

const DashboardReadout *ReadoutOfValue(LayoutNode *ValueText) {
  const StaticItemData *data = ValueText != nullptr ? StaticDataOf(ValueText->Descriptor) : nullptr;
  if (data == nullptr) return nullptr;
  for (const DashboardReadout &readout : DashboardReadoutTable()) {
    if (readout.ValueStringId == data->StringId) return &readout;
  }
  return nullptr;
}

VOID RefreshByStyle(UINT32 StyleId) {
  LayoutNode *node = DashboardNodeById(StyleId);
  if (node == nullptr) return;
  UpdateNodeValues(node);
  node->DirtyLevel = kDirtyValue;
  RefreshNodeTree(node);
}

// Reads the readout at the tick position into its string; the fans' raw speeds are kept.
VOID ReadOneReadout(DashboardState &State) {
  const DashboardReadout &readout = DashboardReadoutTable()[State.TickIndex];
  CHAR16 *text = nullptr;
  UINT64 raw = 0;
  const EFI_STATUS status = gBoardInfoTable.GetBoardItemText(readout.BoardItem, &text, &raw);
  if (!EFI_ERROR(status) && text != nullptr) {
    SetHiiStringPrintf(kOwnPackageList, readout.ValueStringId, u"%s", (const CHAR16 *)text);
    if (readout.BoardItem >= kFirstFanItem && readout.BoardItem <= kLastFanItem) State.FanSpeeds[readout.BoardItem] = raw;
  }
  FreeAndClear(&text);
}

// The series moves one sample towards its start; the new sample, clamped to the chart's
// maximum, takes the last place.
VOID AppendTemperatureSample() {
  auto *chart = WidgetOf<widgets::CFanProfileChart>(DashboardNodeById(kStyleTemperatureChart));
  UINT64 degrees = 0;
  if (chart == nullptr || chart->SampleCount() == 0 || chart->Samples() == nullptr) return;
  if (EFI_ERROR(gBoardInfoTable.ReadBoardSensor(kCpuTemperatureSensor, &degrees))) return;
  UINT16 maximum = 0;
  std::memcpy(&maximum, chart->Descriptor() + 6, sizeof(maximum));
  INT16 *samples = chart->Samples();
  const UINT64 count = chart->SampleCount();
  std::memmove(samples, samples + 1, (size_t)(count - 1) * sizeof(INT16));
  samples[count - 1] = (INT16)(degrees > maximum ? maximum : degrees);
  Redraw(chart);
}

}  // namespace

VOID UpdateFanIcons(BOOLEAN Animate) {
  LayoutNode *list = DashboardNodeById(kStyleFanList);
  if (list == nullptr) return;
  const DashboardState &state = gPages.Dashboard;
  for (LayoutNode *row = list->FirstChild; row != nullptr; row = row->NextSibling) {
    if (row->StyleId != kStyleFanRow) continue;
    const DashboardReadout *readout = ReadoutOfValue(ChildWithStyle(row, kStyleFanValue));
    auto *icon = WidgetOf<widgets::CAnimatedImage>(ChildWithStyle(row, kStyleFanIcon));
    if (readout == nullptr || icon == nullptr) continue;
    if (readout->BoardItem == kPumpItem) {
      icon->StillImageId = kPumpImage;
      Redraw(icon);
      continue;
    }
    const UINT64 speed = readout->BoardItem < kFanSpeedSlots ? state.FanSpeeds[readout->BoardItem] : 0;
    if (speed > 0 && Animate) {
      icon->StillImageId = 0;
      icon->SetAnimationMode(speed <= kSlowFanRpm ? 1 : 0);
      icon->RunAnimation(TRUE);
    } else {
      icon->StillImageId = speed == 0 ? kStillFanImage : 0;
      icon->RunAnimation(FALSE);
    }
    Redraw(icon);
  }
}

}  // namespace vexo::pages

namespace vexo::toolkit {

// The root's one-second timer is the page's one tick source; the chart's descriptor is taken
// too, so that the tick acts whichever of the two the page's timer reports.
VOID OnDashboardTick(NodeDescriptor *Descriptor) {
  LayoutNode *root = pages::DashboardRoot();
  if (root == nullptr || gToolkit.Pages.ShownRoot != root || !HasDescriptor(Descriptor)) return;
  LayoutNode *chart = pages::DashboardNodeById(pages::kStyleTemperatureChart);
  if (Descriptor != root->Descriptor && (chart == nullptr || Descriptor != chart->Descriptor)) return;
  pages::DashboardState &state = pages::gPages.Dashboard;
  if (state.TickIndex >= pages::kDashboardReadoutCount) state.TickIndex = 0;
  pages::ReadOneReadout(state);
  pages::RefreshByStyle(pages::kStyleFanList);
  pages::RefreshByStyle(pages::kStyleTemperatureRow);
  pages::RefreshByStyle(pages::kStyleReadoutRow);
  if (++state.TickIndex < pages::kDashboardReadoutCount) return;
  pages::UpdateFanIcons(TRUE);
  pages::AppendTemperatureSample();
  CHAR16 *text = nullptr;
  UINT64 raw = 0;
  if (!EFI_ERROR(pages::gBoardInfoTable.GetBoardItemText(pages::kCpuTemperatureItem, &text, &raw)) && text != nullptr)
    SetHiiStringPrintf(kOwnPackageList, pages::kCpuTemperatureText, u"%s", (const CHAR16 *)text);
  FreeAndClear(&text);
  pages::RefreshByStyle(pages::kStyleTemperatureText);
}

}  // namespace vexo::toolkit
