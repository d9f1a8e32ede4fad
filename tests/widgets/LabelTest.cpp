// The text labels with the board's fonts: the base height against one and three lines, a kind
// without text collapsing the label, numbers in decimal, the click event by state, the looks by
// state, and the selectable row's keys and owner event.
#include <gtest/gtest.h>

#include <cstring>

#include "WidgetWorld.h"
#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "widgets/OwnerEvent.h"
#include "widgets/SelectableValueLabel.h"
#include "widgets/TextLabel.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

class Labels : public WidgetWorld {
 protected:
  // A pool copy of the value bytes (the item takes it over).
  static VOID *Value(const VOID *bytes, UINTN size) {
    VOID *block = AllocateZeroPool(size);
    std::memcpy(block, bytes, size);
    return block;
  }
  static VOID *TextValue(const char16_t *text) { return Value(text, (StrLen16(text) + 1) * sizeof(CHAR16)); }
  void Bind(CTextLabel *label, UINT32 kind, VOID *value, UINTN size) {
    label->SetEngineHandle(&descriptor_);
    label->SetCallback(RecordEvent);
    label->SetValueKind(kind);
    label->SetData(value, (UINT32)size);
  }
};

TEST_F(Labels, BaseHeightHoldsForOneLineAndGivesWayToThree) {
  RefPtr<CTextLabel> label = CTextLabel::Make(ContentView());
  label->ApplyProperties(Props({P(301, 40), P(302, 40), P(303, 300), P(330, 1), P(402, 40)}));
  EXPECT_EQ(label->GetBaseHeight(), 40);
  Bind(label.Get(), 105, TextValue(u"Boot Mode"), 20);
  EXPECT_EQ(label->GetView()->GetHeight(), 40);
  EXPECT_EQ(label->GetTextWidget()->GetLayout().CountLines(), 1u);

  const char16_t *three = u"First line\nSecond line\nThird line";
  label->SetData(TextValue(three), (UINT32)((StrLen16(three) + 1) * 2));
  const INT32 textHeight = label->GetContentView()->GetHeight();
  EXPECT_GT(textHeight, 40);
  EXPECT_EQ(label->GetView()->GetHeight(), textHeight);  // plus twice an inset of 0
  EXPECT_EQ(Utf16ToUtf8(label->GetText()), "First line\nSecond line\nThird line");
}

TEST_F(Labels, AKindWithoutTextCollapsesAndNumbersShowInDecimal) {
  RefPtr<CTextLabel> label = CTextLabel::Make(ContentView());
  label->ApplyProperties(Props({P(330, 1), P(331, 1)}));
  const UINT32 number = 0x1F;
  Bind(label.Get(), 103, Value(&number, 4), 4);  // a hexadecimal question's value
  EXPECT_EQ(Utf16ToUtf8(label->GetText()), "31");
  EXPECT_GT(label->GetView()->GetWidth(), 0);
  EXPECT_GT(label->GetView()->GetHeight(), 0);

  label->SetValueKind(0);
  label->SetData(Value(&number, 4), 4);
  EXPECT_EQ(label->GetTextLength(), 0);
  EXPECT_EQ(label->GetView()->GetWidth(), 0);
  EXPECT_EQ(label->GetView()->GetHeight(), 0);

  // A string that does not end inside its size shows nothing either.
  label->SetValueKind(105);
  label->SetData(Value(u"abcd", 8), 8);
  EXPECT_EQ(label->GetTextLength(), 0);
}

TEST_F(Labels, AClickSendsEvent32OnlyInTheNormalState) {
  RefPtr<CTextLabel> label = CTextLabel::Make(ContentView());
  label->ApplyProperties(Props({P(303, 200), P(304, 30)}));
  Bind(label.Get(), 105, TextValue(u"System Date"), 24);
  CView *view = label->GetView();
  for (UINT32 state : {kItemDisabled, kItemHidden, kItemNormal}) {
    label->SetState(state);
    view->OnClick(5, 5, 0, view);
  }
  ASSERT_EQ(EventCodes(), (std::vector<UINT32>{kEventLabelClicked}));
  EXPECT_EQ(events()[0].descriptor, &descriptor_);
  EXPECT_EQ(events()[0].detail, nullptr);
  // No event without a descriptor.
  label->SetEngineHandle(NoDescriptor());
  view->OnClick(5, 5, 0, view);
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(Labels, LooksFollowTheStateInOrder) {
  RefPtr<CTextLabel> label = CTextLabel::Make(ContentView());
  label->ApplyProperties(Props({P(305, 0xFF111111), P(314, 0xFF222222), P(315, 0xFF333333), P(316, 0xFF444444),
                                P(317, 0xFF555555), P(336, 0xFF0000AA), P(337, 0xFF0000BB), P(338, 0xFF0000CC),
                                P(339, 0xFF0000DD)}));
  CView *text = label->GetContentView();
  CView *view = label->GetView();
  label->ApplyStateLook();
  EXPECT_EQ(text->GetForegroundColor(), 0xFF111111u);
  EXPECT_EQ(view->GetBackgroundColor(), 0u);  // no 306: the view's own background
  label->SetFocusable(TRUE);
  label->OnFocusGained();
  EXPECT_EQ(text->GetForegroundColor(), 0xFF222222u);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF0000AAu);
  label->OnPointerEnter(1, 1, 0, view);
  EXPECT_EQ(text->GetForegroundColor(), 0xFF555555u);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF0000CCu);
  label->SetState(kItemDisabled);  // greyed out wins over hover and focus
  EXPECT_EQ(text->GetForegroundColor(), 0xFF333333u);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF0000DDu);
  label->SetState(kItemNormal);
  label->OnFocusLost();
  EXPECT_EQ(text->GetForegroundColor(), 0xFF444444u);
  label->OnPointerLeave(1, 1, 0, view);
  EXPECT_EQ(text->GetForegroundColor(), 0xFF111111u);
  EXPECT_EQ(view->GetBackgroundColor(), 0u);  // the normal background applies even at 0
}

TEST_F(Labels, ASelectableRowSendsEvent9OnEnterWhenBound) {
  RefPtr<CSetupItem> made = MakeWidgetOfKind(1013, ContentView());
  ASSERT_TRUE(made);
  auto *row = static_cast<CSelectableValueLabel *>(made.Get());
  EXPECT_EQ(row->GetView()->GetWidth(), ContentView()->GetWidth());
  EXPECT_TRUE(row->GetView()->IsFocusable());
  const UINT32 enter = (UINT32)EngineAction::Enter;
  // Without a descriptor: handled, nothing sent.
  row->SetCallback(RecordEvent);
  EXPECT_TRUE(row->OnKey(enter));
  row->SetEngineHandle(nullptr);
  EXPECT_TRUE(row->OnKey(enter));
  EXPECT_TRUE(events().empty());
  // Bound: Enter and a click send 9 without detail; Tab travels on.
  row->SetEngineHandle(&descriptor_);
  EXPECT_TRUE(row->OnKey(enter));
  row->GetView()->OnClick(3, 3, 0, row->GetView());
  EXPECT_FALSE(row->OnKey((UINT32)EngineAction::NextField));
  EXPECT_EQ(EventCodes(), (std::vector<UINT32>{kEventActivate, kEventActivate}));
  EXPECT_EQ(events()[0].detail, nullptr);
  // Not focusable: nothing.
  row->SetFocusable(FALSE);
  EXPECT_TRUE(row->OnKey(enter));
  EXPECT_EQ(events().size(), 2u);
}

}  // namespace
