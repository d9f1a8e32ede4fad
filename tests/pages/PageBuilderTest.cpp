// The generic page builder on small tables: children in table order under the first row with
// their parent's key, the root's own key of 0, refused tables leaving the page as it was, the
// own-key rules, the style table scaled by the screen factors, and every page table's links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/ToolkitWorld.h"
#include "pages/builder/PageBuilder.h"
#include "pages/dialogs/MessageBoxLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/PropertyRecord.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

EFI_STATUS Routine(NodeDescriptor *, VOID *) { return EFI_SUCCESS; }

constexpr LayoutRecord Row(UINT32 parent, UINT32 key, UINT32 style = 0, UINT32 text = 0,
                           StaticItemRoutine callback = nullptr) {
  return {callback, text, 0, 1001, parent, key, style};
}

constexpr StyleRow kStyles[] = {StyleValue(7, 301, 100), StyleValue(7, 302, 100), StyleValue(7, 303, 200),
                                StyleEnd(7), kStyleTableEnd};

class PageBuilder : public ToolkitWorld {
 protected:
  void TearDown() override {
    ReleaseStaticPage(&page_);
    ToolkitWorld::TearDown();
  }

  // The tree as "key(child child ...)" in chain order.
  static std::string Shape(const LayoutNode *node) {
    std::string s = std::to_string(node->Key);
    if (node->FirstChild == nullptr) return s;
    s += "(";
    for (const LayoutNode *c = node->FirstChild; c != nullptr; c = c->NextSibling) {
      if (c != node->FirstChild) s += " ";
      s += Shape(c);
    }
    return s + ")";
  }

  StaticPage page_;
};

TEST_F(PageBuilder, LinksByTheFirstRowWithTheParentKeyInTableOrder) {
  struct Case {
    const char *name;
    std::vector<LayoutRecord> rows;
    std::string shape;
  };
  const Case cases[] = {
      {"siblings in table order", {Row(0, 1), Row(1, 4), Row(1, 2), Row(1, 3)}, "1(4 2 3)"},
      {"a duplicate key's children go to its first row",
       {Row(0, 1), Row(1, 2), Row(1, 2), Row(2, 5), Row(1, 3), Row(2, 6)},
       "1(2(5 6) 2 3)"},
      {"a root with own key 0 takes the rows that name parent 0", {Row(0, 0), Row(0, 8), Row(8, 9)}, "0(8(9))"},
      {"a child may come before its parent's row", {Row(0, 1), Row(3, 4), Row(1, 3)}, "1(3(4))"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const StaticPageTable table{c.rows, {}, 0, kStyles};
    ASSERT_EQ(BuildStaticPage(table, &page_), EFI_SUCCESS);
    EXPECT_EQ(page_.Count, c.rows.size());
    EXPECT_EQ(Shape(page_.Root()), c.shape);
    EXPECT_EQ(page_.Root()->Parent, nullptr);
  }
}

TEST_F(PageBuilder, ARefusedTableLeavesTheBuiltPageAsItWas) {
  const LayoutRecord good[] = {Row(0, 1), Row(1, 2)};
  ASSERT_EQ(BuildStaticPage({good, {}, 0, kStyles}, &page_), EFI_SUCCESS);
  LayoutNode *before = page_.Root();
  const std::vector<std::vector<LayoutRecord>> refused = {
      {Row(0, 1), Row(1, 2), Row(9, 3)},  // parent key 9 names no row
      {Row(0, 1), Row(0, 2)},             // parent 0 without a root of key 0
      {Row(0, 1), Row(5, 5)},             // its own parent
      {Row(1, 1), Row(1, 2)},             // the first row is no root
      {},
  };
  for (const auto &rows : refused) {
    EXPECT_EQ(BuildStaticPage({rows, {}, 0, kStyles}, &page_), EFI_INVALID_PARAMETER);
    EXPECT_EQ(page_.Root(), before);
    EXPECT_EQ(Shape(page_.Root()), "1(2)");
  }
}

TEST_F(PageBuilder, OwnKeyRulesDescriptorsAndDataBlocks) {
  const LayoutRecord rows[] = {Row(0, 1, 0, 11), Row(1, 2, 0, 12), Row(1, 3, 0, 13, Routine), Row(1, 4, 0, 14)};
  const OwnKeyRule rules[] = {{1, 0x10100, FALSE, TRUE}, {2, 0x10030, TRUE, FALSE}, {3, 0x10030, TRUE, FALSE}};
  ASSERT_EQ(BuildStaticPage({rows, rules, 0x10100, kStyles}, &page_), EFI_SUCCESS);
  struct Expect {
    UINT32 subKind;
    UINT16 stringId;
    UINT64 callback;
    UINT8 wantsCallback;
  };
  const Expect expected[] = {
      {0x10100, 0, 0, 1},                         // the root asks for callbacks by its rule
      {0x10030, 12, 0, 0},                        // a text node shows its row's string
      {0x10030, 13, (UINT64)(UINTN)Routine, 1},   // a row with a routine reports it
      {0, 0, 0, 0},                               // keys no rule names stay plain, without text
  };
  for (UINT32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const LayoutNode &node = page_.Nodes[i];
    ASSERT_TRUE(HasDescriptor(node.Descriptor));
    EXPECT_EQ(node.Descriptor->Kind, kDescriptorStaticItem);
    EXPECT_EQ(node.Descriptor->SubKind, expected[i].subKind);
    const StaticItemData *data = StaticDataOf(node.Descriptor);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->StringId, expected[i].stringId);
    EXPECT_EQ(data->BlockSize, sizeof(StaticItemData));
    EXPECT_EQ(data->Callback, expected[i].callback);
    EXPECT_EQ(node.WantsCallback, expected[i].wantsCallback);
    EXPECT_EQ(node.WidgetKind, 1001u);
    EXPECT_EQ(node.DirtyLevel, kDirtyValue);
  }
}

TEST_F(PageBuilder, PixelPropertiesAreScaledByTheScreenFactors) {
  // 1920 x 1080 against the authored 1024 x 768.
  gToolkit.ScaleX = 1920.0f / 1024.0f;
  gToolkit.ScaleY = 1080.0f / 768.0f;
  const LayoutRecord rows[] = {Row(0, 1), Row(1, 2, 7)};
  ASSERT_EQ(BuildStaticPage({rows, {}, 0, kStyles}, &page_), EFI_SUCCESS);
  const LayoutNode *styled = page_.Root()->FirstChild;
  EXPECT_EQ(PropertyValueU32(FindProperty(styled->Properties, 301)), 187u);
  EXPECT_EQ(PropertyValueU32(FindProperty(styled->Properties, 302)), 140u);
  EXPECT_EQ(PropertyValueU32(FindProperty(styled->Properties, 303)), 375u);
  EXPECT_EQ(page_.Root()->Properties, nullptr);  // no block for style 0
}

TEST_F(PageBuilder, EveryPageTableLinksEachRowToARow) {
  const StaticPageTable *tables[] = {&MessageBoxPageTable()};
  for (const StaticPageTable *table : tables) {
    EXPECT_EQ(CheckPageTable(*table), EFI_SUCCESS);
    for (const OwnKeyRule &rule : table->Rules) {
      bool found = false;
      for (const LayoutRecord &row : table->Rows) found = found || row.OwnKey == rule.OwnKey;
      EXPECT_TRUE(found) << "a rule names own key " << rule.OwnKey << " of no row";
    }
  }
}

}  // namespace
