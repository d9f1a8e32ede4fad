// Engine pages as node rows: control rows and their codes, dynamic templates expanded per list
// entry, the rebuild after a list grew, bounded copies, prompt numbering and live countdowns.
#include "EngineRowsWorld.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/ListTemplates.h"
#include "toolkit/nodes/RowRefresh.h"
#include "toolkit/nodes/ValueRecord.h"

namespace vexo::test {
namespace {

using namespace toolkit;

// A form page's node: the page node over its list container (sub-kind 65553).
struct PageTree {
  // Descriptor below takes the addresses of members of this same object, so a PageTree has to stay
  // where it was built: a copy would keep pointing into the original.
  LayoutNode page{};
  LayoutNode list{};
  NodeDescriptor pageDescriptor{kDescriptorEngineControl, kSubKindFormPage};
  NodeDescriptor listDescriptor{kDescriptorEngineControl, kSubKindRowList};

  PageTree() {
    page.Descriptor = &pageDescriptor;
    list.Descriptor = &listDescriptor;
    AppendChildNode(&page, &list);
  }
  // Only the rows are freed, because the page and list nodes are members. The sibling link is read
  // before the free, since the row that holds it is gone afterwards.
  ~PageTree() {
    for (LayoutNode *row = list.FirstChild; row != nullptr;) {
      LayoutNode *next = row->NextSibling;
      FreeControlNodeTree(row);
      row = next;
    }
  }
  // Takes a snapshot of the list. A rebuild can replace rows, so tests call this again after one
  // instead of keeping the earlier pointers.
  std::vector<LayoutNode *> Rows() const {
    std::vector<LayoutNode *> rows;
    for (LayoutNode *row = list.FirstChild; row != nullptr; row = row->NextSibling) rows.push_back(row);
    return rows;
  }
};

// Needs a node with a descriptor. For a row built from a template the result is that row's own
// copy of the control, not the control in the setup tables.
const SetupControl *ControlOf(const LayoutNode *Node) { return (const SetupControl *)Node->Descriptor->Data; }

class EngineRows : public EngineRowsWorld {
 protected:
  // The rows of every control of the page, as the form pages build them.
  void BuildPage(PageTree &Tree) {
    // Walks the controls in page order, so the rows are appended in that order too.
    for (UINT32 j = 0; j < Page()->ControlCount; ++j) {
      SetupControl *c = ControlAt(gForms.Tables, Page(), j);
      if (IsDynamicTemplate(c)) {
        // A template stands for a whole list, so it can give several rows. The variable index
        // found in its condition tells which list counter applies, for example 11 for the
        // boot-order template.
        BuildControlNodes(&Tree.list, c, GetConditionVariableIndex(c), kBuildRows);
      } else {
        BuildControlRow(&Tree.list, c);
      }
    }
  }
  // Copies made from a template keep its question id, so one id can return several rows, in page
  // order.
  std::vector<LayoutNode *> RowsOf(const PageTree &Tree, EFI_QUESTION_ID Id) {
    std::vector<LayoutNode *> rows;
    for (LayoutNode *row : Tree.Rows()) {
      if (ControlOf(row)->QuestionId == Id) rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(EngineRows, EachControlGetsItsRowCodes) {
  PageTree tree;
  BuildPage(tree);
  // One expected row. When hasValue is false the fields after it are not compared, as there is no
  // value node to compare them with.
  struct Case {
    EFI_QUESTION_ID question;
    UINT32 promptStyle;
    bool hasValue;
    ValueKind kind;
    DisplayFormat format;
    WidgetKind widget;
    UINT32 valueStyle;
  };
  // Question 0 finds the subtitle, the one control here that carries no question id of its own.
  const Case cases[] = {
      {0, kStyleSubtitle, false, ValueKind::None, DisplayFormat::None, WidgetKind::None, 0},
      {kHexQuestion, kStylePrompt, true, ValueKind::Unsigned16, DisplayFormat::Unsigned16, WidgetKind::EditBox,
       kStyleEditValue},
      {kSignedQuestion, kStylePrompt, true, ValueKind::Signed16, DisplayFormat::Signed16, WidgetKind::EditBox,
       kStyleEditValue},
      {kTrailingQuestion, kStyleCheckBoxPrompt, true, ValueKind::Boolean, DisplayFormat::None,
       WidgetKind::ToggleSwitch, kStyleCheckBoxValue},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.question);
    std::vector<LayoutNode *> rows = RowsOf(tree, c.question);
    ASSERT_EQ(rows.size(), 1u);
    LayoutNode *row = rows[0];
    EXPECT_EQ(row->WidgetKind, Code(WidgetKind::RowContainer));
    EXPECT_EQ(row->StyleId, kStyleRow);
    EXPECT_EQ(row->Descriptor->SubKind, kSubKindRow);
    EXPECT_NE(row->Descriptor->Routine, nullptr);
    LayoutNode *prompt = row->FirstChild;
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->Descriptor->SubKind, kSubKindPrompt);
    EXPECT_EQ(prompt->StyleId, c.promptStyle);
    EXPECT_EQ(prompt->ValueKind, Code(ValueKind::Text));
    LayoutNode *value = prompt->NextSibling;
    // Has to be an ASSERT: it proves the pointer for the checks below whenever a value is
    // expected, and that the subtitle's prompt is the row's last child.
    ASSERT_EQ(value != nullptr, c.hasValue);
    if (!c.hasValue) continue;
    EXPECT_EQ(value->Descriptor->SubKind, kSubKindValue);
    EXPECT_EQ(value->ValueKind, Code(c.kind));
    EXPECT_EQ(value->DisplayFormat, Code(c.format));
    EXPECT_EQ(value->WidgetKind, Code(c.widget));
    EXPECT_EQ(value->StyleId, c.valueStyle);
    EXPECT_EQ(value->WantsCallback, 1);
  }
}

TEST_F(EngineRows, NumericRecordsTakeWidthRadixAndTheStepCutToTheWidth) {
  // The question is declared two bytes wide with a maximum of 0x1FF and a step of 0x1234. The
  // maximum would not fit in one byte, so it shows the width of the record, while the step is cut
  // to 0x34.
  auto *hex = (Unsigned16Record *)MakeControlNumericRecord(Control(kHexQuestion), Code(DisplayFormat::Unsigned16));
  ASSERT_NE(hex, nullptr);
  EXPECT_EQ(hex->Format, 209u);
  EXPECT_EQ(hex->Maximum, 0x1FF);
  EXPECT_EQ(hex->StepValue, 0x34);  // an 8-bit step field keeps the low byte
  EXPECT_EQ(hex->Radix, kRadixHexadecimal);
  // The test owns the record. Its own Format tells the free routine which kind of record it gets,
  // so it is read from the record and not repeated as a number.
  FreeOwnedValue(hex->Format, hex);
  auto *dec = (Signed16Record *)MakeControlNumericRecord(Control(kSignedQuestion), Code(DisplayFormat::Signed16));
  ASSERT_NE(dec, nullptr);
  EXPECT_EQ(dec->Format, 205u);
  EXPECT_EQ(dec->Maximum, 100);
  EXPECT_EQ(dec->Radix, kRadixSignedDecimal);
  FreeOwnedValue(dec->Format, dec);
}

TEST_F(EngineRows, BootOrderRowsSkipTheHiddenOptionAndEditTheFirstTwoEntries) {
  // Set beforehand so that the last check of this test can tell that building the rows brings it
  // back to 0.
  gSettingsChanged = 1;
  PageTree tree;
  BuildPage(tree);
  std::vector<LayoutNode *> rows = RowsOf(tree, kBootTemplateQuestion);
  // The world caches Disk (1), Recovery (2, hidden) and Network (3). The count variable says 3,
  // but the hidden one gets no row, which leaves two.
  ASSERT_EQ(rows.size(), 2u);
  const std::u16string prompts[] = {u"Boot Option #1", u"Boot Option #2"};
  for (UINTN i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const SetupControl *copy = ControlOf(rows[i]);
    // The template itself must stay unchanged for the next rebuild, so a row works on a copy that
    // has its own prompt and offset.
    EXPECT_NE(copy, Control(kBootTemplateQuestion));
    EXPECT_EQ(PromptOf(copy), prompts[i]);
    // The entries of the order are 16 bits wide, so row 0 edits offset 0 and row 1 edits offset 2.
    // The row's position decides this, not the option number: the second row offers Network,
    // number 3, as its second choice.
    EXPECT_EQ(GetQuestionOffset(QuestionOpcodeOf(copy), copy->HiiHandle), 2 * i);
    // Prompt and value nodes name the row's copy; the value lists the visible options.
    LayoutNode *value = rows[i]->FirstChild->NextSibling;
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ControlOf(value), copy);
    auto *options = (EngineOptionList *)value->Descriptor->OptionList;
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->Count, 3u);  // Disk, Network, Disabled
    EXPECT_EQ(options->Entries[1].Value, 3u);
    EXPECT_EQ(options->Entries[2].Value, kBootMarker);
    EXPECT_EQ(Text(options->HiiHandle, options->Entries[0].StringId), u"Disk");
  }
  EXPECT_EQ(gSettingsChanged, 0);
}

TEST_F(EngineRows, LanguageTemplateIsOneRow) {
  SetWorking(13, {9, 0});  // nine language codes: still one row
  PageTree tree;
  BuildPage(tree);
  EXPECT_EQ(RowsOf(tree, kLanguageTemplateQuestion).size(), 1u);
}

// Covers the path from a changed list to new rows: option list and count variable change together,
// then the page is rebuilt from its index.
TEST_F(EngineRows, RebuildAfterAnOptionWasAddedHasOneRowMoreInPlace) {
  PageTree tree;
  BuildPage(tree);
  const UINTN before = tree.Rows().size();
  gBootOptions.Boot.push_back(BootRecord(4, u"USB"));
  // The counter includes the hidden option: four in all, of which Disk, Network and USB are
  // visible. That makes three boot rows where there were two.
  SetBootOptionCount(4);
  RebuildChangedControls(&tree.page, page_);
  EXPECT_TRUE(gToolkit.RowsRebuilt);
  EXPECT_EQ(tree.page.DirtyLevel, kDirtyRebuild);
  std::vector<LayoutNode *> rows = tree.Rows();
  ASSERT_EQ(rows.size(), before + 1);
  // The order of the page stays: the boot rows, then the language row and the check box.
  std::vector<EFI_QUESTION_ID> order;
  for (LayoutNode *row : rows) order.push_back(ControlOf(row)->QuestionId);
  // Compares the tail of the page only: three boot rows, one language row and the check box make
  // the five ids. New rows appended at the end of the list would put a boot id after the check
  // box.
  EXPECT_EQ(std::vector<EFI_QUESTION_ID>(order.end() - 5, order.end()),
            (std::vector<EFI_QUESTION_ID>{kBootTemplateQuestion, kBootTemplateQuestion, kBootTemplateQuestion,
                                          kLanguageTemplateQuestion, kTrailingQuestion}));
  EXPECT_EQ(PromptOf(ControlOf(RowsOf(tree, kBootTemplateQuestion)[2])), u"Boot Option #3");
  // The engine style table was applied to the rows.
  EXPECT_NE(rows[0]->Properties, nullptr);
}

TEST_F(EngineRows, ReattachGivesTheRowsFreshCopiesAndStopsWhenTheRowsRunOut) {
  PageTree tree;
  BuildControlNodes(&tree.list, Control(kBootTemplateQuestion), kBootOptionCountIndex, kBuildRows);
  std::vector<LayoutNode *> rows = tree.Rows();
  ASSERT_EQ(rows.size(), 2u);
  // Kept for comparing addresses only. It is not read through after the reattach, which gives the
  // row another copy.
  const SetupControl *old = ControlOf(rows[0]);
  // A third visible option: the copies go to the two rows there are, and no row is added.
  gBootOptions.Boot[1].Attributes = LOAD_OPTION_ACTIVE;
  // In this mode the first argument is the first row to reuse, not the parent list as in the build
  // call above.
  LayoutNode *rest = BuildControlNodes(rows[0], Control(kBootTemplateQuestion), kBootOptionCountIndex, kReattachRows);
  // Three options are visible but only two rows exist, so the walk runs off the end of the list
  // and no row is left to return.
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(tree.Rows().size(), 2u);
  EXPECT_NE(ControlOf(rows[0]), old);
  for (LayoutNode *row : rows) {
    // The row and its children must move to the new copy together; a child left behind would still
    // name the old one.
    for (LayoutNode *child = row->FirstChild; child != nullptr; child = child->NextSibling) {
      EXPECT_EQ(ControlOf(child), ControlOf(row));
    }
  }
  EXPECT_EQ(GetQuestionOffset(QuestionOpcodeOf(ControlOf(rows[1])), ControlOf(rows[1])->HiiHandle), 2);
}

TEST(PromptNumber, ExactlyOneNumberIsSubstituted) {
  struct Case {
    const char16_t *prompt;
    const char16_t *expected;
  };
  // The number 7 goes to the first number directive. A second one yields nothing, so "%d and %d"
  // gives "7 and ". Width and zero padding are kept, "%%" becomes one percent sign, and a lone
  // percent sign at the end is dropped.
  const Case cases[] = {
      {u"Boot Option #%d", u"Boot Option #7"},
      {u"%s %d %s", u" 7 "},  // the text directives read nothing
      {u"%d and %d", u"7 and "},
      {u"%03x%%", u"007%"},
      {u"no number", u"no number"},
      {u"trailing %", u"trailing "},
  };
  for (const Case &c : cases) {
    CHAR16 out[64];
    // The size is given in characters, not bytes: 64 for a buffer of 128 bytes.
    FormatPromptNumber(c.prompt, 7, out, 64);
    EXPECT_EQ(std::u16string(out), c.expected);
  }
}

// A question that opens a scope at the very end of its package is copied up to that end.
TEST_F(EngineRows, ScopedCopyStopsAtThePackageEnd) {
  // The second byte holds the length, 17, with the scope bit 0x80 set. The array is exactly 17
  // bytes long, so no opcode follows that could close the scope.
  const UINT8 oneOf[] = {EFI_IFR_ONE_OF_OP, 0x80 | 17, 0, 0, 0, 0, 40, 0, 1, 0, 0, 0, 0, 0x01, 0, 0, 0};
  auto *package = (UINT8 *)AllocateZeroPool(sizeof(oneOf));
  std::memcpy(package, oneOf, sizeof(oneOf));
  // The control carries only an address. This pair of address and size is what says where the
  // package ends.
  gForms.OpcodeCopies.push_back({package, sizeof(oneOf)});
  SetupControl control{};
  control.QuestionOpcode = (UINT64)(UINTN)package;
  UINT8 *copy = CopyControlOpcodes(0, &control, TRUE);
  ASSERT_NE(copy, nullptr);
  // The limit of the copy is looked up in the same way, and must lie 17 bytes after its start.
  EXPECT_EQ(FindOpcodeLimit(copy) - copy, (INTN)sizeof(oneOf));
  EXPECT_EQ(std::memcmp(copy, oneOf, sizeof(oneOf)), 0);
}

TEST_F(EngineRows, CountdownReloadsByControlKind) {
  struct Case {
    ControlType type;
    UINT8 period;
    UINT8 reloaded;
  };
  const Case cases[] = {
      {ControlType::Date, 0, 4},     // interval / 5
      {ControlType::Time, 0, 4},
      {ControlType::Action, 0, 20},  // the interval itself
      {ControlType::Numeric, 0, 2},  // interval / 10 without a period
      {ControlType::Numeric, 3, 3},  // the descriptor's period
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((int)c.type);
    // A copy by value, so that changing its type and flags leaves the page's own control alone for
    // the next case.
    SetupControl control = *Control(kHexQuestion);
    control.ControlType = (UINT16)c.type;
    // Puts an interval of 20 into the bits from 8 up. The expected reloads follow from it: 20 / 5
    // = 4 for date and time, 20 for an action, 20 / 10 = 2 for a numeric without a period.
    control.ControlFlags = 20u << 8;
    NodeDescriptor descriptor{kDescriptorEngineControl, kSubKindValue};
    descriptor.Data = &control;
    // Starting at 2 separates the two effects: the first call only counts down to 1, the second
    // uses up the countdown and reloads it.
    descriptor.RefreshCountdown = 2;
    descriptor.RefreshPeriod = c.period;
    LayoutNode node{};
    node.Descriptor = &descriptor;
    BOOLEAN changed = FALSE;
    RefreshLiveValues(&node, &changed);
    EXPECT_EQ(descriptor.RefreshCountdown, 1);  // one tick down, nothing read yet
    EXPECT_FALSE(changed);
    RefreshLiveValues(&node, &changed);
    EXPECT_EQ(descriptor.RefreshCountdown, c.reloaded);
  }
}

TEST_F(EngineRows, PagesAreFoundInTheMainFormSetOnly) {
  EXPECT_EQ(FindPageByFormId(10003), Page());
  EXPECT_EQ(FindPageByFormId(4242), nullptr);
  EXPECT_EQ(FindPageByFormAndGuid({10003, MAIN_FORM_SET_GUID}), Page());
  // The form id matches but the form set does not, so both parts of the key count.
  EXPECT_EQ(FindPageByFormAndGuid({10003, kDriverGuid}), nullptr);
}

TEST_F(EngineRows, EveryRowStyleHasItsBlock) {
  // Relies on the row styles being consecutive numbers; both ends are included.
  for (UINT32 style = kStyleRow; style <= kStyleEditValue; ++style) {
    LayoutNode node{};
    node.StyleId = style;
    ApplyStyleTable(&node, EngineStyleTable());
    EXPECT_NE(node.Properties, nullptr) << style;
    // The node lives on the stack, but its property list does not, so it is freed in each round.
    FreePropertyList(node.Properties);
  }
}

}  // namespace
}  // namespace vexo::test
