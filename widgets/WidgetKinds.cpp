#include "widgets/WidgetKinds.h"

#include "widgets/DrawerContainer.h"
#include "widgets/FlowContainer.h"
#include "widgets/HorizontalListContainer.h"
#include "widgets/PageContainer.h"
#include "widgets/AnimatedImage.h"
#include "widgets/Button.h"
#include "widgets/ClockLabel.h"
#include "widgets/DateTimeBox.h"
#include "widgets/DropDown.h"
#include "widgets/FanCurveEditor.h"
#include "widgets/FanProfileChart.h"
#include "widgets/EditBox.h"
#include "widgets/ImageBox.h"
#include "widgets/ListBox.h"
#include "widgets/MenuItem.h"
#include "widgets/ProgressBar.h"
#include "widgets/RefreshPageContainer.h"
#include "widgets/RowContainer.h"
#include "widgets/ScaleGauge.h"
#include "widgets/ScrollStackContainer.h"
#include "widgets/SelectableValueLabel.h"
#include "widgets/SeparatorLine.h"
#include "widgets/TextArea.h"
#include "widgets/TextLabel.h"
#include "widgets/ToggleSwitch.h"
#include "widgets/TreeNodeContainer.h"
#include "widgets/VerticalListContainer.h"
#include "widgets/VexoSetupPageContainer.h"

namespace vexo::widgets {
namespace {

template <class T>
toolkit::RefPtr<toolkit::CSetupItem> Construct(toolkit::CView *parent) {
  return T::Make(parent);
}

constexpr WidgetKindRow kWidgetKinds[] = {
    {1001, Construct<CTextLabel>},             // prompts and titles
    {1002, Construct<CButton>},
    {1003, Construct<CToggleSwitch>},          // check boxes
    {1004, Construct<CListBox>},
    {1005, Construct<CImageBox>},              // pictures and icons
    {1006, Construct<CEditBox>},               // numbers, strings and passwords
    {1008, Construct<CDropDown>},              // one-of questions
    {1009, Construct<CScaleGauge>},            // a dial with needles
    {1010, Construct<CDateBox>},               // date questions
    {1011, Construct<CTimeBox>},               // time questions
    {1012, Construct<CProgressBar>},
    {1013, Construct<CSelectableValueLabel>},  // a value row that sends event 9
    {1014, Construct<CTextArea>},              // a multi-line text editor
    {1015, Construct<CClockLabel>},            // the headers' clock
    {1016, Construct<CFanProfileChart>},       // fan curves and sample series
    {1017, Construct<CTitledImage>},           // an image with a short title over it
    {1018, Construct<CSeparatorLine>},
    {1019, Construct<CAnimatedImage>},         // fan icons
    {1020, Construct<CTransitionImage>},       // the tuning-mode picture
    {1021, Construct<CImageButton>},
    {1022, Construct<CMenuItem>},              // a favourite with its action zone
    {2001, Construct<CPageContainer>},          // a page
    {2002, Construct<CVerticalListContainer>},  // the scrolling list of a page's rows
    {2003, Construct<CHorizontalListContainer>},  // tab bars and button strips
    {2004, Construct<CRowContainer>},           // one question row
    {2005, Construct<CDrawerContainer>},        // a slide-out panel
    {2006, Construct<CFlowContainer>},          // reorderable rows that wrap
    {2007, Construct<CScrollStackContainer>},   // a reorderable stack (boot priority)
    {2008, Construct<CTreeNodeContainer>},      // one node of a collapsible tree
    {2009, Construct<CFanCurveEditor>},         // the fan page's draggable curve
    {2010, Construct<CRefreshPageContainer>},   // a page that wraps in every direction
    {2011, Construct<CVexoSetupPageContainer>},  // the advanced-mode page with its tab bar
};

}  // namespace

const WidgetKindRow *FindWidgetKind(UINT32 Kind) {
  for (const WidgetKindRow &row : kWidgetKinds) {
    if (row.Kind == Kind) return &row;
  }
  return nullptr;
}

toolkit::RefPtr<toolkit::CSetupItem> MakeWidgetOfKind(UINT32 Kind, toolkit::CView *parent) {
  const WidgetKindRow *row = FindWidgetKind(Kind);
  return row != nullptr ? row->Make(parent) : nullptr;
}

}  // namespace vexo::widgets
