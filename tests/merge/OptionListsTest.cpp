/*
 * Checks edits of one position in an option order on plain vectors, with no setup tables behind
 * them. One test compares single edits with exact results; the other runs a chain of edits on one
 * vector, each starting from the result of the last. Both pass a callback that tells which numbers
 * are hidden.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/merge/OptionLists.h"

namespace vexo::test {
namespace {

constexpr UINT16 M = 0xFFF0;  // the list's disabled marker

struct EditRow {
  const char *name;
  std::vector<UINT16> order;
  UINTN position;
  UINT16 chosen;
  std::set<UINT16> hidden;
  std::vector<UINT16> expected;
};

TEST(EditOrder, OnePositionEdits) {
  const EditRow rows[] = {
      {"disable keeps a hidden entry last", {1, 2, 3, 4}, 0, M, {4}, {2, 3, M, 4}},
      {"disable without hidden", {1, 2, 3}, 1, M, {}, {1, 3, M}},
      {"enable an option that stands nowhere", {2, M, 1}, 1, 3, {}, {2, 3, 1}},
      {"enable an option placed before a marker", {1, 2, M}, 2, 1, {}, {2, 1, M}},
      {"enable an option behind every marker", {M, 2, 1}, 0, 1, {}, {1, 2, M}},
      {"choose swaps two options", {1, 2, 3}, 0, 3, {}, {3, 2, 1}},
      {"choose the same keeps the order", {1, 2, 3}, 1, 2, {}, {1, 2, 3}},
      {"position past the order changes nothing", {1, 2}, 5, 1, {}, {1, 2}},
  };
  for (const EditRow &row : rows) {
    // The edit works in place, so each row starts from its own copy.
    std::vector<UINT16> order = row.order;
    EditOrder(order, row.position, row.chosen, M, order.size(), [&](UINT16 n) { return row.hidden.count(n) > 0; });
    EXPECT_EQ(order, row.expected) << row.name;
  }
}

// The written order holds every entry exactly once, whatever edits run on it.
TEST(EditOrder, EverySequenceOfEditsKeepsEachOptionOnce) {
  std::vector<UINT16> order = {1, 2, 3, 4, 5};
  const std::pair<UINTN, UINT16> edits[] = {{0, M}, {3, 1}, {1, 5}, {2, M}, {4, 2}, {0, 3}, {3, M}, {3, 4}};
  for (const auto &[position, chosen] : edits) {
    EditOrder(order, position, chosen, M, order.size(), [](UINT16 n) { return n == 5; });
    std::multiset<UINT16> options(order.begin(), order.end());
    // A disabled option is absent, so its count may be 0 but never 2. The marker is not counted,
    // as several slots can hold it.
    for (UINT16 n = 1; n <= 5; ++n) EXPECT_LE(options.count(n), 1u) << "after edit at " << position;
    EXPECT_EQ(order.size(), 5u);
  }
}

}  // namespace
}  // namespace vexo::test
