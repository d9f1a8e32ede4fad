// The node widget factory: one row per widget kind with its class name. A kind the widgets
// build (widgets/WidgetKinds.cpp) makes its class; the others make the pending item until their
// classes land.
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "widgets/PendingWidgets.h"
#include "widgets/WidgetKinds.h"

#include <iterator>

namespace vexo::toolkit {
namespace {

using WidgetMaker = RefPtr<CSetupItem> (*)(CView *Parent);

RefPtr<CSetupItem> MakePending(CView *Parent) { return CPendingItem::Make(Parent); }

struct FactoryRow {
  WidgetKind Kind;
  const char *ClassName;  // the class the kind stands for
  WidgetMaker Make;
};

// TODO(widgets): each row's constructor becomes its class's; 1013, 1016, 1017 and 2011 are
// assembled from their bases (CValueLabel, CSetupItem, CImageBox, CPageContainer).
constexpr FactoryRow kWidgetFactory[] = {
    {WidgetKind::TextLabel, "CTextLabel", MakePending},
    {WidgetKind::Button, "CButton", MakePending},
    {WidgetKind::ToggleSwitch, "CToggleSwitch", MakePending},
    {WidgetKind::ListBox, "CListBox", MakePending},
    {WidgetKind::ImageBox, "CImageBox", MakePending},
    {WidgetKind::EditBox, "CEditBox", MakePending},
    {WidgetKind::DropDown, "CDropDown", MakePending},
    {WidgetKind::ScaleGauge, "CScaleGauge", MakePending},
    {WidgetKind::DateBox, "CDateBox", MakePending},
    {WidgetKind::TimeBox, "CTimeBox", MakePending},
    {WidgetKind::ProgressBar, "CProgressBar", MakePending},
    {WidgetKind::SelectableValueLabel, "CSelectableValueLabel", MakePending},
    {WidgetKind::TextArea, "CTextArea", MakePending},
    {WidgetKind::ClockLabel, "CClockLabel", MakePending},
    {WidgetKind::FanProfileChart, "CFanProfileChart", MakePending},
    {WidgetKind::TitledImage, "CTitledImage", MakePending},
    {WidgetKind::SeparatorLine, "CSeparatorLine", MakePending},
    {WidgetKind::AnimatedImage, "CAnimatedImage", MakePending},
    {WidgetKind::TransitionImage, "CTransitionImage", MakePending},
    {WidgetKind::ImageButton, "CImageButton", MakePending},
    {WidgetKind::MenuItem, "CMenuItem", MakePending},
    {WidgetKind::PageContainer, "CPageContainer", MakePending},
    {WidgetKind::VerticalListContainer, "CVerticalListContainer", MakePending},
    {WidgetKind::HorizontalListContainer, "CHorizontalListContainer", MakePending},
    {WidgetKind::RowContainer, "CRowContainer", MakePending},
    {WidgetKind::DrawerContainer, "CDrawerContainer", MakePending},
    {WidgetKind::FlowContainer, "CFlowContainer", MakePending},
    {WidgetKind::ScrollStackContainer, "CScrollStackContainer", MakePending},
    {WidgetKind::TreeNodeContainer, "CTreeNodeContainer", MakePending},
    {WidgetKind::FanCurveEditor, "CFanCurveEditor", MakePending},
    {WidgetKind::RefreshPageContainer, "CRefreshPageContainer", MakePending},
    {WidgetKind::BoardPageContainer, "CVexoSetupPageContainer", MakePending},
};
static_assert(std::size(kWidgetFactory) == 32);  // 1001-1022 without 1007, 2001-2011

const FactoryRow *FindFactoryRow(UINT32 Kind) {
  for (const FactoryRow &row : kWidgetFactory) {
    if (Code(row.Kind) == Kind) return &row;
  }
  return nullptr;
}

}  // namespace

CWidget *CreateWidgetForNode(LayoutNode *Node, CView *Parent) {
  if (Node == nullptr) return nullptr;
  if (Node->WidgetKind == Code(WidgetKind::BareView)) {
    // A grouping view of the screen's size; its owner widget is all the node keeps.
    RefPtr<CWidget> owner = CWidget::Make(Parent);
    if (!owner || owner->GetView() == nullptr) return nullptr;
    owner->GetView()->SetWidth((INT32)gToolkit.ScreenWidth);
    owner->GetView()->SetHeight((INT32)gToolkit.ScreenHeight);
    return owner.Leak();
  }
  const FactoryRow *row = FindFactoryRow(Node->WidgetKind);
  if (row == nullptr) return nullptr;
  const widgets::WidgetKindRow *built = widgets::FindWidgetKind(Node->WidgetKind);
  RefPtr<CSetupItem> item = built != nullptr ? built->Make(Parent) : row->Make(Parent);
  if (!item || item->GetView() == nullptr) return nullptr;
  // The view holds one reference; the creator's becomes the node's.
  return item.Leak();
}

}  // namespace vexo::toolkit
