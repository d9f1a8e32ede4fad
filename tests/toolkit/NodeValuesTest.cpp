// What the node widgets show and edit over the engine's forms: one-of indexes with the quiet
// write of a matching option, the orders left alone, the date parts' ranges, the focusability
// rules and the launch of a boot-menu row by access level.
#include "EngineRowsWorld.h"
#include "engine/hooks/HookTypes.h"
#include "toolkit/nodes/ListTemplates.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/RowRefresh.h"
#include "toolkit/nodes/ValueRecord.h"

namespace vexo::test {
namespace {

using namespace toolkit;


// Checks node widget code against live engine controls: a test writes working bytes with
// SetWorking, builds rows under list_ or puts a descriptor or node on the stack, calls the toolkit
// routine and compares the shown index, text, state or stored byte. Two global counters are reset
// before a test runs, so that a write which reports a change can be told from a quiet one. Rows
// built under list_ are freed in TearDown, while the other results are freed where they are
// obtained.
class NodeValues : public EngineRowsWorld {
 protected:
  void SetUp() override {
    EngineRowsWorld::SetUp();
    gVariableCache.Hooks = kCountingHooks;
    gValueChangedRuns = 0;
    gSettingsChanged = 0;
  }
  void TearDown() override {
    // The next sibling is read before the row is freed, because the link lies in the row itself.
    // Rows go before the base tear-down, as their descriptors point at the world's controls. The
    // container is a fixture member and is not freed.
    for (LayoutNode *row = list_.FirstChild; row != nullptr;) {
      LayoutNode *next = row->NextSibling;
      FreeControlNodeTree(row);
      row = next;
    }
    EngineRowsWorld::TearDown();
  }
  // The option index a value node of the control shows.
  UINT64 ShownIndex(SetupControl *Control) {
    // A descriptor alone is enough to ask for a value's display data; no layout node is needed.
    NodeDescriptor descriptor{kDescriptorEngineControl, kSubKindValue};
    descriptor.Data = Control;
    VOID *data = nullptr;
    UINT32 length = 0;
    EXPECT_EQ(BuildNodeDisplayText(&descriptor, &data, &length), EFI_SUCCESS);
    // All ones stands for "no index": if the call yields nothing, or data that is not exactly 8
    // bytes, the result cannot pass for a real option position.
    UINT64 index = ~0ull;
    if (data != nullptr && length == sizeof(index)) std::memcpy(&index, data, sizeof(index));
    FreeAndClear(&data);
    // The call can leave an option list in the descriptor besides the returned buffer, so the two
    // are released separately.
    auto *options = (EngineOptionList *)descriptor.OptionList;
    FreeEngineOptionList(&options);
    return index;
  }
  UINT8 Byte(UINT32 Index, UINT32 Offset) {
    UINT8 value = 0;
    EXPECT_EQ(ReadCachedValue(Index, Offset, 1, &value, FALSE), EFI_SUCCESS);
    return value;
  }
  LayoutNode list_{};  // a list container for rows built here
};

TEST_F(NodeValues, AnUnmatchedOneOfShowsItsSmallestOptionWrittenQuietly) {
  SetWorking(kPlainVariable, {0, 0, 0, 0, 0, 0, 0, 0, 9});  // 9 is no option of {5, 3, 7}
  // The index is a position in the list's own order, not in order of value: in {5, 3, 7} the
  // smallest option, 3, is at position 1. Showing it also stores it, so byte 8 turns from 9 into
  // 3.
  EXPECT_EQ(ShownIndex(Control(kPlainOneOfQuestion)), 1u);
  EXPECT_EQ(Byte(kPlainVariable, 8), 3);
  EXPECT_EQ(gValueChangedRuns, 0u);
  EXPECT_EQ(gSettingsChanged, 0);
  // A value that has its option is shown as it is.
  SetWorking(kPlainVariable, {0, 0, 0, 0, 0, 0, 0, 0, 7});
  EXPECT_EQ(ShownIndex(Control(kPlainOneOfQuestion)), 2u);
}

TEST_F(NodeValues, TheBootOrderShowsEntryZeroAndKeepsItsValue) {
  LayoutNode &list = list_;
  // The order is a row of 16-bit little-endian numbers, here 9, 2, 3, so byte 0 is the low half of
  // the first entry.
  SetWorking(7, {9, 0, 2, 0, 3, 0});  // option 9 does not exist
  BuildControlNodes(&list, Control(kBootTemplateQuestion), kBootOptionCountIndex, kBuildRows);
  ASSERT_NE(list.FirstChild, nullptr);
  EXPECT_EQ(ShownIndex((SetupControl *)list.FirstChild->Descriptor->Data), 0u);
  // Unlike the plain one-of, showing a fallback entry here must not write: storing it would alter
  // the boot order just by drawing it.
  EXPECT_EQ(Byte(7, 0), 9);
}

TEST_F(NodeValues, RowStatesFollowTheirConditionsAndRaiseOnlyCleanNodes) {
  LayoutNode &list = list_;
  BuildControlNodes(&list, Control(kBootTemplateQuestion), kBootOptionCountIndex, kBuildRows);
  LayoutNode *row = list.FirstChild;
  ASSERT_NE(row, nullptr);
  // Visits the row, then its first child and that child's siblings, but not the row's own
  // siblings. They are set clean first because a refresh raises the level of clean nodes only, and
  // building may have left marks.
  for (LayoutNode *n = row; n != nullptr; n = n == row ? row->FirstChild : n->NextSibling) n->DirtyLevel = kDirtyClean;
  RefreshRowStates(row, FALSE);
  EXPECT_EQ(row->DirtyLevel, kDirtyClean);  // nothing changed
  EXPECT_EQ(row->Descriptor->State, kItemNormal);
  // The first row's condition compares the count with 0: a count of 0 now hides it.
  SetWorking(11, {0, 0});
  RefreshRowStates(row, FALSE);
  EXPECT_EQ(row->Descriptor->State, kItemHidden);
  EXPECT_EQ(row->DirtyLevel, kDirtyState);
  EXPECT_EQ(row->FirstChild->Descriptor->State, kItemHidden);
  EXPECT_EQ(row->FirstChild->DirtyLevel, kDirtyState);
  // A node already marked higher keeps its level.
  row->DirtyLevel = kDirtyValue;
  SetWorking(11, {3, 0});
  // The count goes from 0 back to 3, so the row's state does change to normal; only the dirty
  // level is left alone.
  RefreshRowStates(row, FALSE);
  EXPECT_EQ(row->Descriptor->State, kItemNormal);
  EXPECT_EQ(row->DirtyLevel, kDirtyValue);
}

// The date and time fields admit what the dialog's clamping needs (it stores a real date); the
// address octets keep their ranges.
TEST_F(NodeValues, DateFieldsAdmitWhatTheClampingNeedsAndOctetsKeepTheirRanges) {
  struct Case {
    UINT32 role;
    INT16 minimum, maximum;
  };
  // The date and time minimums are 0, so a part may pass through zero while being typed. The two
  // octet roles differ in their upper limit, 223 against 255.
  const Case cases[] = {
      {65568, 0, 9999}, {65569, 0, 99}, {65570, 0, 99}, {65571, 0, 99},
      {65573, 0, 99},   {65595, 0, 223}, {65596, 0, 255},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.role);
    NodeDescriptor descriptor{kDescriptorStaticItem, c.role};
    LayoutNode node{};
    node.Descriptor = &descriptor;
    auto *record = (Signed16Record *)BuildNodeValueData(&node);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Format, 205u);
    EXPECT_EQ(record->Minimum, c.minimum);
    EXPECT_EQ(record->Maximum, c.maximum);
    EXPECT_EQ(record->StepValue, 1);
    EXPECT_EQ(record->Radix, 0);
    // The record belongs to the caller, and its format is handed over along with it for the
    // release.
    FreeOwnedValue(record->Format, record);
  }
}

TEST_F(NodeValues, FocusabilityByDescriptorKindRoleAndControl) {
  // These are copies, so changing a type or flag below leaves the world's own controls as they
  // were.
  SetupControl submenu = *Control(kPlainOneOfQuestion), numeric = *Control(kHexQuestion), date = numeric;
  submenu.ControlType = (UINT16)ControlType::Submenu;
  date.ControlType = (UINT16)ControlType::Date;
  SetupControl text = numeric;
  text.ControlType = (UINT16)ControlType::Text;
  SetupControl readOnly = numeric;
  readOnly.ControlFlags |= kControlReadOnly;
  struct Case {
    UINT32 kind, role;
    WidgetKind widget;
    SetupControl *control;
    bool focusable;
  };
  // Neighbouring rows differ in one respect where possible: the same edit box takes focus over the
  // numeric control but not over its read-only copy, and role 65559 refuses it on a button that
  // role 1 allows.
  const Case cases[] = {
      {kDescriptorStaticItem, 1, WidgetKind::Button, nullptr, true},
      {kDescriptorStaticItem, 65559, WidgetKind::Button, nullptr, false},
      {kDescriptorStaticItem, 1, WidgetKind::TextLabel, nullptr, false},
      {kDescriptorStaticItem, 1, WidgetKind::TreeNodeContainer, nullptr, true},
      {kDescriptorEngineControl, kSubKindPrompt, WidgetKind::Button, &submenu, true},
      {kDescriptorEngineControl, kSubKindPrompt, WidgetKind::TextLabel, &numeric, false},
      {kDescriptorEngineControl, kSubKindHelp, WidgetKind::TextLabel, &submenu, false},
      {kDescriptorEngineControl, kSubKindValue, WidgetKind::EditBox, &numeric, true},
      {kDescriptorEngineControl, kSubKindValue, WidgetKind::EditBox, &readOnly, false},
      {kDescriptorEngineControl, kSubKindValue, WidgetKind::DateBox, &date, true},
      {kDescriptorEngineControl, kSubKindValue, WidgetKind::TextLabel, &text, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.role << " " << Code(c.widget));
    NodeDescriptor descriptor{c.kind, c.role};
    descriptor.Data = c.control;
    LayoutNode node{};
    node.Descriptor = &descriptor;
    node.WidgetKind = Code(c.widget);
    EXPECT_EQ(IsNodeFocusable(&node) != FALSE, c.focusable);
  }
  LayoutNode bare{};
  // The "no descriptor" marker is not a null pointer, so both queries have to recognise it before
  // reading any field.
  bare.Descriptor = NoDescriptor();
  EXPECT_FALSE(IsNodeFocusable(&bare));
  EXPECT_EQ(EvaluateNodeCondition(NoDescriptor()), 0u);
}

TEST_F(NodeValues, ABootMenuRowLaunchesOnlyAtTheFullAccessLevel) {
  LayoutNode &list = list_;
  BuildControlNodes(&list, Control(kBootMenuTemplateQuestion), 12, kBuildRows);
  ASSERT_NE(list.FirstChild, nullptr);
  auto *first = (SetupControl *)list.FirstChild->Descriptor->Data;
  EXPECT_EQ(PromptOf(first), u"Disk");

  gForms.Access = AccessLevel::Limited;
  // The result says that the control was handled, not that anything was started: it is true at
  // limited access too. The refused attempt comes first, since its check needs a log without the
  // boot entry.
  EXPECT_TRUE(SelectSpecialControl(first, list.FirstChild));
  EXPECT_FALSE(platform().StatusCodes().Contains("Booting Boot0001"));
  gForms.Access = AccessLevel::Full;
  EXPECT_TRUE(SelectSpecialControl(first, list.FirstChild));
  EXPECT_TRUE(platform().StatusCodes().Contains("Booting Boot0001"));
  // A control over no special list is not handled here.
  EXPECT_FALSE(SelectSpecialControl(Control(kHexQuestion), nullptr));
}

TEST_F(NodeValues, StaticItemsShowTheTextsOfTheirRoles) {
  UINT16 bootNumber = 3;
  struct Case {
    UINT32 role;
    VOID *data;
    const char16_t *text;  // null: nothing shown
  };
  const Case cases[] = {
      {65666, nullptr, u"Boot Order"},
      {65620, &bootNumber, u"Network"},  // the boot option's display name
      {65668, nullptr, nullptr},
      {65559, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.role);
    NodeDescriptor descriptor{kDescriptorStaticItem, c.role};
    descriptor.Data = c.data;
    VOID *data = nullptr;
    UINT32 length = 0;
    // For role 65620 the data points at a boot option number, and 3 gives "Network". A role
    // without text answers EFI_NOT_FOUND.
    const EFI_STATUS status = BuildNodeDisplayText(&descriptor, &data, &length);
    if (c.text == nullptr) {
      EXPECT_EQ(status, EFI_NOT_FOUND);
      continue;
    }
    ASSERT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(std::u16string((const CHAR16 *)data), c.text);
    // The length is in bytes and counts the terminator: "Network" gives (7 + 1) * 2 = 16.
    EXPECT_EQ(length, (std::char_traits<char16_t>::length(c.text) + 1) * 2);
    FreeAndClear(&data);
  }
}

}  // namespace
}  // namespace vexo::test
