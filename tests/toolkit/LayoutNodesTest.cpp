// Layout nodes, property lists and style tables: linking and unlinking, search by style id,
// lists built from small style tables with the scale factors, the tree walk of ApplyStyleTable,
// FreeLayoutTree's kept descriptors and the layout-record edit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ToolkitWorld.h"
#include "engine/core/Memory.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/LayoutRecord.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class LayoutNodes : public ToolkitWorld {
 protected:
  void TearDown() override {
    for (LayoutNode *node : nodes_) {
      FreePropertyList(node->Properties);
      if (HasDescriptor(node->Descriptor)) {
        FreeAndClear(&node->Descriptor->Data);
        FreeAndClear(&node->Descriptor);
      }
      FreeAndClear(&node);
    }
    ToolkitWorld::TearDown();
  }

  LayoutNode *Node(UINT32 styleId, UINT32 key = 0) {
    auto *node = static_cast<LayoutNode *>(AllocateZeroPool(sizeof(LayoutNode)));
    node->Descriptor = NoDescriptor();
    node->StyleId = styleId;
    node->Key = key;
    nodes_.push_back(node);
    return node;
  }

  static std::vector<std::pair<UINT32, UINT32>> List(const PropertyRecord *list) {
    std::vector<std::pair<UINT32, UINT32>> out;
    for (; list != nullptr; list = list->Next) {
      UINT32 value = 0;
      std::memcpy(&value, list->Value(), list->Size < 4 ? list->Size : 4);
      out.push_back({list->Id, value});
    }
    return out;
  }

  std::vector<LayoutNode *> nodes_;
};

using Pairs = std::vector<std::pair<UINT32, UINT32>>;

TEST_F(LayoutNodes, PropertyListsFromStyleTables) {
  // Style 7's block holds a row of style 9 and ends at its own property-0 row; 9's own block is
  // found where 9 first occurs, inside 7's. Style 8's block starts with property 0.
  static constexpr StyleRow kTable[] = {
      StyleValue(7, 301, (UINT32)-5), StyleValue(9, 303, 837), StyleValue(7, 307, 1),  // 307 is dropped
      StyleValue(7, 305, 0xFF112233), StyleEnd(7),
      StyleEnd(8),
      StyleValue(9, 310, 20), StyleEnd(9),
      kStyleTableEnd,
  };
  struct Case {
    UINT32 style;
    float scaleX, scaleY;
    Pairs expected;
  };
  const Case cases[] = {
      {7, 1.0f, 1.0f, {{301, (UINT32)-5}, {303, 837}, {305, 0xFF112233}}},
      {7, 1.25f, 1.0f, {{301, (UINT32)-6}, {303, 1046}, {305, 0xFF112233}}},
      {8, 1.25f, 1.25f, {}},
      {9, 1.25f, 1.3333334f, {{303, 1046}, {305, 0xFF112233}}},
      {42, 1.0f, 1.0f, {{999, 1}}},  // no block: the list stays
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.style);
    gToolkit.ScaleX = c.scaleX;
    gToolkit.ScaleY = c.scaleY;
    LayoutNode *node = Node(c.style);
    const UINT8 old = 1;
    ASSERT_EQ(AppendProperty(&node->Properties, 999, 1, &old), EFI_SUCCESS);
    ApplyStyleTable(node, kTable);
    EXPECT_EQ(node->DirtyLevel, kDirtyValue);
    EXPECT_EQ(List(node->Properties), c.expected);
    if (c.style == 8) {
      EXPECT_EQ(node->Properties, nullptr);
    }
  }
}

TEST_F(LayoutNodes, ApplyStyleTableWalksTheWholeTreeAndSizesByTheTable) {
  static const EFI_GUID kFont = {0x10131007, 0x9edd, 0x469f, {0xa0, 0x7a, 0x6d, 0x87, 0x5c, 0x1f, 0xf8, 0x5f}};
  static constexpr StyleRow kTable[] = {
      StyleValue(1, 329, 0x1FF), StyleGuid(1, 309, kFont), StyleValue(1, 382, 0x12345), StyleEnd(1),
      StyleValue(2, 304, 25), StyleEnd(2),
      kStyleTableEnd,
  };
  LayoutNode *root = Node(1), *child = Node(2), *grandchild = Node(1);
  AppendChildNode(root, child);
  AppendChildNode(child, grandchild);
  gToolkit.ScaleY = 1.3333334f;
  ApplyStyleTable(root, kTable);
  for (LayoutNode *node : {root, child, grandchild}) EXPECT_EQ(node->DirtyLevel, kDirtyValue);
  // Sizes come from the property table: 1 byte for 329, 16 for 309, 2 for 382.
  const PropertyRecord *alpha = root->Properties, *font = alpha->Next, *value = font->Next;
  EXPECT_EQ(alpha->Size, 1);
  EXPECT_EQ(alpha->Value()[0], 0xFF);
  EXPECT_EQ(font->Size, 16);
  EXPECT_EQ(std::memcmp(font->Value(), &kFont, 16), 0);
  EXPECT_EQ(value->Size, 2);
  EXPECT_EQ(List(child->Properties), (Pairs{{304, 33}}));
  EXPECT_EQ(List(grandchild->Properties), List(root->Properties));
}

TEST_F(LayoutNodes, LinkingUnlinkingAndSearch) {
  LayoutNode *root = Node(5), *a = Node(5), *b = Node(6), *c = Node(7), *stranger = Node(8);
  EXPECT_EQ(AppendChildNode(root, a), nullptr);
  EXPECT_EQ(AppendChildNode(root, b), a);
  EXPECT_EQ(AppendChildNode(root, c), b);
  LayoutNode *deep = Node(5);
  AppendChildNode(b, deep);
  EXPECT_EQ(c->Parent, root);
  EXPECT_EQ(c->PreviousSibling, b);

  // The root's own style id never matches; depth first in chain order.
  EXPECT_EQ(FindNodeById(root, 5), a);
  EXPECT_EQ(FindNodeById(b, 5), deep);
  EXPECT_EQ(FindNodeById(root, 7), c);
  EXPECT_EQ(FindNodeById(root, 99), nullptr);

  // A node that is not a child changes nothing.
  RemoveChildNode(root, stranger);
  EXPECT_EQ(root->FirstChild, a);
  EXPECT_EQ(a->NextSibling, b);
  // Removing the first child makes the next one first; the removed node keeps its links.
  RemoveChildNode(root, a);
  EXPECT_EQ(root->FirstChild, b);
  EXPECT_EQ(b->PreviousSibling, nullptr);
  EXPECT_EQ(a->NextSibling, b);
  RemoveChildNode(root, c);
  EXPECT_EQ(b->NextSibling, nullptr);
  EXPECT_EQ(FindNodeById(root, 5), deep);
}

TEST_F(LayoutNodes, FreeLayoutTreeKeepsThePasswordFieldsDescriptors) {
  auto descriptor = [](UINT32 subKind) {
    auto *d = static_cast<NodeDescriptor *>(AllocateZeroPool(sizeof(NodeDescriptor)));
    d->Kind = kDescriptorStaticItem;
    d->SubKind = subKind;
    d->Data = AllocateZeroPool(16);
    return d;
  };
  LayoutNode *root = Node(1), *field = Node(2, kPasswordEntryNodeKey), *entry = Node(3), *plain = Node(4);
  AppendChildNode(root, field);
  AppendChildNode(root, entry);
  AppendChildNode(entry, plain);
  root->Descriptor = descriptor(0x10100);
  field->Descriptor = descriptor(0x10030);
  entry->Descriptor = descriptor(kSubKindPasswordEntry);
  plain->Descriptor = descriptor(0x10030);
  plain->Descriptor->TextCache = static_cast<CHAR16 *>(AllocateZeroPool(8));
  const UINT8 one = 1;
  for (LayoutNode *node : {root, field, entry, plain}) AppendProperty(&node->Properties, 329, 1, &one);
  NodeDescriptor *kept1 = field->Descriptor, *kept2 = entry->Descriptor;

  FreeLayoutTree(root);
  EXPECT_EQ(root->Descriptor, nullptr);
  EXPECT_EQ(plain->Descriptor, nullptr);
  EXPECT_EQ(field->Descriptor, kept1);
  EXPECT_EQ(entry->Descriptor, kept2);
  EXPECT_NE(kept1->Data, nullptr);
  for (LayoutNode *node : {root, field, entry, plain}) EXPECT_EQ(node->Properties, nullptr);
  // The tree's links stay: the nodes belong to their page.
  EXPECT_EQ(entry->FirstChild, plain);
  FreeLayoutTree(nullptr);
}

TEST_F(LayoutNodes, PropertyListFreeStopsAtTheEndMarks) {
  // A list whose second record carries the freed-pool pattern: the walk frees only the first.
  PropertyRecord *list = nullptr;
  const UINT32 v = 1;
  AppendProperty(&list, 301, 4, &v);
  AppendProperty(&list, kFreedPoolPattern, 4, &v);
  PropertyRecord *second = list->Next;
  FreePropertyList(list);
  FreeAndClear(&second);
}

LayoutRecord Row(UINT32 key) { return {0, 0, 0, 1001, 0, key, key}; }

TEST_F(LayoutNodes, RemoveLayoutRecordsById) {
  std::vector<UINT32> keys;
  auto keysOf = [&](const LayoutRecord *records, UINT32 n) {
    keys.clear();
    for (UINT32 i = 0; i < n; ++i) keys.push_back(records[i].OwnKey);
    return keys;
  };
  {
    LayoutRecord records[] = {Row(0x10), Row(0x11), Row(0x12), Row(0x13), Row(0)};
    UINT32 count = 5;
    const UINT32 ids[] = {0x11, 0x99, 0x13};
    EXPECT_EQ(RemoveLayoutRecordsById(records, &count, ids, 3), EFI_SUCCESS);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(keysOf(records, 5), (std::vector<UINT32>{0x10, 0x12, 0, 0, 0}));
    EXPECT_EQ(records[1].StyleId, 0x12u);
  }
  {
    // No match: the array stays, the count is rewritten from the end record.
    LayoutRecord records[] = {Row(0x10), Row(0x11), Row(0), Row(0)};
    UINT32 count = 4;
    const UINT32 ids[] = {0x55};
    EXPECT_EQ(RemoveLayoutRecordsById(records, &count, ids, 1), EFI_SUCCESS);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(keysOf(records, 4), (std::vector<UINT32>{0x10, 0x11, 0, 0}));
  }
  {
    // No end record: the last slot is cleared and the count never grows past the array.
    LayoutRecord records[] = {Row(0x10), Row(0x11), Row(0x12)};
    UINT32 count = 3;
    const UINT32 none[] = {0x77};
    EXPECT_EQ(RemoveLayoutRecordsById(records, &count, none, 1), EFI_SUCCESS);
    EXPECT_EQ(count, 3u);
    const UINT32 first[] = {0x10};
    EXPECT_EQ(RemoveLayoutRecordsById(records, &count, first, 1), EFI_SUCCESS);
    EXPECT_EQ(keysOf(records, 3), (std::vector<UINT32>{0x11, 0x12, 0}));
    EXPECT_EQ(count, 3u);
  }
  UINT32 zero = 0, one = 1;
  LayoutRecord record = Row(1);
  EXPECT_EQ(RemoveLayoutRecordsById(nullptr, &one, nullptr, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(RemoveLayoutRecordsById(&record, &zero, nullptr, 0), EFI_INVALID_PARAMETER);
}

}  // namespace

namespace {

struct ReorderSeen {
  static inline std::vector<UINT16> Order;
  static VOID Routine(NodeDescriptor *, VOID *Detail) {
    const auto *order = static_cast<const UINT16 *>(Detail);
    Order.assign(order, order + 4);
  }
};

}  // namespace

// A boot-order stack: its ids are its rows' option numbers, and each reported order is merged
// into the whole order by number, the entries without a row (a hidden option, a placeholder)
// in their places.
TEST_F(LayoutNodes, BootOrderStackMergesReportedOrderByNumber) {
  UINT16 full[] = {0xFFFF, 4, 9, 5};  // 9 is hidden: no row
  UINT16 shown[] = {4, 5};
  UINT16 *edited = nullptr;
  UINTN editedSize = 0;
  auto *block = static_cast<BootOrderStackData *>(AllocateZeroPool(sizeof(BootOrderStackData)));
  block->Routines.Header.BlockSize = sizeof(BootOrderStackData);
  block->Routines.Header.Callback = (UINT64)(UINTN)&ReorderSeen::Routine;
  block->FullOrder = (UINT64)(UINTN)full;
  block->ShownOrder = (UINT64)(UINTN)shown;
  block->FullCount = 4;
  block->ShownCount = 2;
  block->EditedOrder = (UINT64)(UINTN)&edited;
  block->EditedSize = (UINT64)(UINTN)&editedSize;
  LayoutNode *stack = Node(1);
  stack->Descriptor = static_cast<NodeDescriptor *>(AllocateZeroPool(sizeof(NodeDescriptor)));
  stack->Descriptor->Kind = kDescriptorStaticItem;
  stack->Descriptor->SubKind = 0x10053;
  stack->Descriptor->Data = block;

  VOID *value = nullptr;
  UINT32 length = 0;
  ASSERT_EQ(BuildNodeDisplayText(stack->Descriptor, &value, &length), EFI_SUCCESS);
  ASSERT_EQ(length, 12u);
  EXPECT_EQ(std::vector<UINT16>((UINT16 *)value + 4, (UINT16 *)value + 6), (std::vector<UINT16>{4, 5}));
  FreeAndClear(&value);

  UINT16 swapped[] = {5, 4};
  WriteStaticValue(stack->Descriptor, swapped);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(editedSize, sizeof(full));
  EXPECT_EQ(std::vector<UINT16>(edited, edited + 4), (std::vector<UINT16>{0xFFFF, 5, 9, 4}));
  EXPECT_EQ(ReorderSeen::Order, (std::vector<UINT16>{0xFFFF, 5, 9, 4}));
  EXPECT_EQ(shown[0], 5);

  // The next reorder starts from the edited order; one naming another entry changes nothing.
  UINT16 back[] = {4, 5};
  WriteStaticValue(stack->Descriptor, back);
  EXPECT_EQ(std::vector<UINT16>(edited, edited + 4), (std::vector<UINT16>{0xFFFF, 4, 9, 5}));
  UINT16 stranger[] = {4, 9};
  WriteStaticValue(stack->Descriptor, stranger);
  EXPECT_EQ(std::vector<UINT16>(edited, edited + 4), (std::vector<UINT16>{0xFFFF, 4, 9, 5}));
  FreeAndClear(&edited);
}
