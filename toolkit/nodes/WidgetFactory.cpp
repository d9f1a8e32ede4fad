// The node widget factory: one row per widget kind with its class name. A kind the widgets
// build (widgets/WidgetKinds.cpp) makes its class.
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "widgets/WidgetKinds.h"

#include <iterator>

namespace vexo::toolkit {
namespace {

struct FactoryRow {
  WidgetKind Kind;
  const char *ClassName;  // the class the kind stands for
};

// A kind missing here gets no widget, even if the widgets' own table knows it. BareView is left
// out because CreateWidgetForNode handles it before the lookup. Kinds do not repeat, so the row
// order has no effect on the result.
constexpr FactoryRow kWidgetFactory[] = {
    {WidgetKind::TextLabel, "CTextLabel"},
    {WidgetKind::Button, "CButton"},
    {WidgetKind::ToggleSwitch, "CToggleSwitch"},
    {WidgetKind::ListBox, "CListBox"},
    {WidgetKind::ImageBox, "CImageBox"},
    {WidgetKind::EditBox, "CEditBox"},
    {WidgetKind::DropDown, "CDropDown"},
    {WidgetKind::ScaleGauge, "CScaleGauge"},
    {WidgetKind::DateBox, "CDateBox"},
    {WidgetKind::TimeBox, "CTimeBox"},
    {WidgetKind::ProgressBar, "CProgressBar"},
    {WidgetKind::SelectableValueLabel, "CSelectableValueLabel"},
    {WidgetKind::TextArea, "CTextArea"},
    {WidgetKind::ClockLabel, "CClockLabel"},
    {WidgetKind::FanProfileChart, "CFanProfileChart"},
    {WidgetKind::TitledImage, "CTitledImage"},
    {WidgetKind::SeparatorLine, "CSeparatorLine"},
    {WidgetKind::AnimatedImage, "CAnimatedImage"},
    {WidgetKind::TransitionImage, "CTransitionImage"},
    {WidgetKind::ImageButton, "CImageButton"},
    {WidgetKind::MenuItem, "CMenuItem"},
    {WidgetKind::PageContainer, "CPageContainer"},
    {WidgetKind::VerticalListContainer, "CVerticalListContainer"},
    {WidgetKind::HorizontalListContainer, "CHorizontalListContainer"},
    {WidgetKind::RowContainer, "CRowContainer"},
    {WidgetKind::DrawerContainer, "CDrawerContainer"},
    {WidgetKind::FlowContainer, "CFlowContainer"},
    {WidgetKind::ScrollStackContainer, "CScrollStackContainer"},
    {WidgetKind::TreeNodeContainer, "CTreeNodeContainer"},
    {WidgetKind::FanCurveEditor, "CFanCurveEditor"},
    {WidgetKind::RefreshPageContainer, "CRefreshPageContainer"},
    {WidgetKind::BoardPageContainer, "CVexoSetupPageContainer"},
};
// Stops the build when a row is added or dropped without updating the count: 21 kinds in the first
// range and 11 in the second make 32.
static_assert(std::size(kWidgetFactory) == 32);  // 1001-1022 without 1007, 2001-2011

// Takes the node's raw number, not the enum, so a value that matches no row simply yields null.
const FactoryRow *FindFactoryRow(UINT32 Kind) {
  for (const FactoryRow &row : kWidgetFactory) {
    if (Code(row.Kind) == Kind) return &row;
  }
  return nullptr;
}

}  // namespace

// The caller receives a counted reference that it must release, or null when the node is missing,
// its kind is unknown, or the widget comes without a view. Nothing is written to Node here, so
// storing the result is up to the caller.
CWidget *CreateWidgetForNode(LayoutNode *Node, CView *Parent) {
  if (Node == nullptr) return nullptr;
  if (Node->WidgetKind == Code(WidgetKind::BareView)) {
    // A grouping view of the screen's size; its owner widget is all the node keeps.
    RefPtr<CWidget> owner = CWidget::Make(Parent);
    // Returning before Leak lets owner drop its reference, so a widget without a view is not left
    // behind.
    if (!owner || owner->GetView() == nullptr) return nullptr;
    owner->GetView()->SetWidth((INT32)gToolkit.ScreenWidth);
    owner->GetView()->SetHeight((INT32)gToolkit.ScreenHeight);
    return owner.Leak();
  }
  const FactoryRow *row = FindFactoryRow(Node->WidgetKind);
  if (row == nullptr) return nullptr;
  // Both tables must know the kind: the row found above only admits it, while this one supplies
  // the Make function that builds the widget.
  const widgets::WidgetKindRow *built = widgets::FindWidgetKind(Node->WidgetKind);
  if (built == nullptr) return nullptr;
  RefPtr<CSetupItem> item = built->Make(Parent);
  if (!item || item->GetView() == nullptr) return nullptr;
  // The view holds one reference; the creator's becomes the node's.
  return item.Leak();
}

}  // namespace vexo::toolkit
