/*
 * Checks the books kept for pool blocks and pages: counts rise on allocation and fall on a valid
 * free, while a refused free changes nothing.
 */
#include "PlatformFixture.h"

namespace vexo::test {
namespace {

class PoolTest : public PlatformFixture {};

TEST_F(PoolTest, TracksOutstandingBlocksAndBytes) {
  host::Pool &pool = platform().GetPool();
  // The platform may hold blocks of its own, so later checks compare against this starting point.
  const UINTN blocks = pool.OutstandingBlocks();
  const UINTN bytes = pool.OutstandingBytes();
  VOID *a = nullptr, *b = nullptr;
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 100, &a), EFI_SUCCESS);
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 28, &b), EFI_SUCCESS);
  EXPECT_EQ(reinterpret_cast<UINTN>(a) % 16, 0u);
  EXPECT_EQ(pool.OutstandingBlocks(), blocks + 2);
  // Requested sizes are summed without rounding: 100 + 28 = 128.
  EXPECT_EQ(pool.OutstandingBytes(), bytes + 128);
  EXPECT_EQ(pool.BlockSize(a), 100u);
  ASSERT_EQ(bs()->FreePool(a), EFI_SUCCESS);
  EXPECT_EQ(bs()->FreePool(a), EFI_INVALID_PARAMETER);  // double free: refused and logged
  int local = 0;
  EXPECT_EQ(bs()->FreePool(&local), EFI_INVALID_PARAMETER);
  // The double free and the stack address are each logged with this same text.
  EXPECT_EQ(platform().StatusCodes().Count("FreePool of a pointer that is not a pool block"), 2u);
  EXPECT_EQ(pool.OutstandingBlocks(), blocks + 1);
  EXPECT_EQ(pool.OutstandingBytes(), bytes + 28);
  // b stays allocated: the platform frees it on destruction, so LeakSanitizer stays quiet.
  EXPECT_EQ(bs()->AllocatePool(EfiMaxMemoryType, 8, &a), EFI_INVALID_PARAMETER);
}

TEST_F(PoolTest, PagesAreTrackedAndFreedWhole) {
  EFI_PHYSICAL_ADDRESS address = 0;
  ASSERT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 3, &address), EFI_SUCCESS);
  EXPECT_EQ(address % EFI_PAGE_SIZE, 0u);
  EXPECT_EQ(platform().GetPool().OutstandingPages(), 3u);
  // An allocation is freed only with its full page count. After this refusal all 3 pages are still
  // on record, so the next call can succeed; once they are gone the address is unknown.
  EXPECT_EQ(bs()->FreePages(address, 2), EFI_INVALID_PARAMETER);
  ASSERT_EQ(bs()->FreePages(address, 3), EFI_SUCCESS);
  EXPECT_EQ(bs()->FreePages(address, 3), EFI_NOT_FOUND);
  EXPECT_EQ(platform().GetPool().OutstandingPages(), 0u);
}

}  // namespace
}  // namespace vexo::test
