// A boot order edited through a list of some of its entries, merged back by option number.
#include <gtest/gtest.h>

#include <vector>

#include "boot/options/BootOrderMerge.h"

namespace vexo::test {
namespace {

using Order = std::vector<UINT16>;

struct MergeCase {
  const char *Name;
  Order Full;
  Order Reordered;
  EFI_STATUS Status;
  Order Expected;  // the full order afterwards (unchanged on a refusal)
};

// Only the slots that hold reported entries are refilled, from left to right in the reported
// order. For {1, 7, 2, 3} and {3, 2, 1} those are slots 0, 2 and 3, so 7 stays in slot 1 and the
// result is {3, 7, 2, 1}.
TEST(BootOrderMerge, ShownEntriesTakeTheirSlotsAndTheRestStay) {
  const MergeCase cases[] = {
      {"all shown", {1, 2, 3}, {3, 1, 2}, EFI_SUCCESS, {3, 1, 2}},
      {"hidden entry keeps its slot", {1, 7, 2, 3}, {3, 2, 1}, EFI_SUCCESS, {3, 7, 2, 1}},
      {"placeholder and hidden in place", {0xFFFF, 4, 9, 5}, {5, 4}, EFI_SUCCESS, {0xFFFF, 5, 9, 4}},
      {"nothing shown", {1, 2}, {}, EFI_SUCCESS, {1, 2}},
      {"an entry not in the order", {1, 2, 3}, {3, 8, 1}, EFI_INVALID_PARAMETER, {1, 2, 3}},
      {"an entry twice in the report", {1, 2, 3}, {2, 2}, EFI_INVALID_PARAMETER, {1, 2, 3}},
      {"an entry twice in the order", {1, 2, 1}, {2, 1}, EFI_INVALID_PARAMETER, {1, 2, 1}},
      {"more reported than held", {1}, {1, 2}, EFI_INVALID_PARAMETER, {1}},
  };
  for (const MergeCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The output starts as a copy of the full order, so after a refusal the comparison below fails
    // if the call left a half-merged order behind.
    Order out = c.Full;
    EXPECT_EQ(boot::MergeReorderedBootOrder(c.Full.data(), c.Full.size(), c.Reordered.data(), c.Reordered.size(),
                                            out.data()),
              c.Status);
    EXPECT_EQ(out, c.Expected);
  }
}

// The pair with a repeated entry is checked in both directions. Each entry of {1, 1, 3} occurs in
// {1, 2, 3} and the lengths agree, so a plain membership test from that side would wrongly accept
// it.
TEST(BootOrderMerge, SameEntriesEachOnce) {
  const Order a{1, 2, 3}, b{3, 1, 2}, shorter{1, 2}, twice{1, 1, 3}, other{1, 2, 4};
  EXPECT_TRUE(boot::SameBootOrderEntries(a.data(), a.size(), b.data(), b.size()));
  EXPECT_FALSE(boot::SameBootOrderEntries(a.data(), a.size(), shorter.data(), shorter.size()));
  EXPECT_FALSE(boot::SameBootOrderEntries(a.data(), a.size(), twice.data(), twice.size()));
  EXPECT_FALSE(boot::SameBootOrderEntries(twice.data(), twice.size(), a.data(), a.size()));
  EXPECT_FALSE(boot::SameBootOrderEntries(a.data(), a.size(), other.data(), other.size()));
}

}  // namespace
}  // namespace vexo::test
