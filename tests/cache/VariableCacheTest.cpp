// The variable cache: the special-index table, the entry primitive, value writes with their
// hook and changed flag, the platform language, and buffers that keep their address.
#include "CacheWorld.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/hooks/HookTypes.h"

namespace vexo::test {
namespace {

// Tests either rely on the reset in SetUp or compare against a count taken beforehand, because the
// hook routine has no context to count into.
UINTN gValueChangedRuns = 0;
VOID CountValueChanged() { ++gValueChangedRuns; }
constexpr HookRoutine kCounting[] = {CountValueChanged};
constexpr HookGroup kCountingTable[] = {{HookId::HOOK_VALUE_CHANGED, HookKind::Plain, kCounting}};

TEST(SpecialIndexTable, RowsGiveTheStoreAndTheRolesOfEachIndex) {
  struct Case {
    UINT32 index;
    VariableStoreKind store;
    bool change, userDefaults;
    ValueSetCopy valueSet;
  };
  using enum VariableStoreKind;
  using enum ValueSetCopy;
  // The two flags are independent, and the rows cover all four combinations: index 0 has both, 3
  // only raises the change, 10 is only in the user defaults, and 4 has neither.
  const Case cases[] = {
      {0, Hii, true, true, Question},    {1, Uefi, true, true, None},      {3, Uefi, true, false, None},
      {4, Uefi, false, false, Question}, {5, Uefi, true, true, Question},  {7, Uefi, true, false, WholeEntry},
      {8, Uefi, true, false, LegacyReorder}, {10, Uefi, false, true, None}, {12, Uefi, false, false, Question},
      {15, Uefi, false, true, None},     {16, Hii, true, true, Question},  {18, Hii, false, true, Question},
      {22, Uefi, false, true, Question}, {23, Uefi, true, true, WholeEntry}, {25, Uefi, false, true, None},
      {30, Hii, false, true, Question},  {31, Hii, true, true, Question},  {47, Uefi, true, true, Question},
      {54, Uefi, true, true, Question},  {55, Hii, true, true, Question},
  };
  for (const Case &c : cases) {
    const SpecialIndexRow &row = SpecialIndex(c.index);
    EXPECT_EQ(row.Store, c.store) << c.index;
    EXPECT_EQ(row.RaisesChange, c.change) << c.index;
    EXPECT_EQ(row.InUserDefaults, c.userDefaults) << c.index;
    EXPECT_EQ(row.ValueSet, c.valueSet) << c.index;
  }
}

// Starts the engine without loading the cache. Each test then picks LoadVariableCache for the bare
// entries or EnterSetup when it also needs the control defaults.
class VariableCache : public CacheWorld {
 protected:
  void SetUp() override {
    CacheWorld::SetUp();
    gValueChangedRuns = 0;
    StartEngine();
  }
};

TEST_F(VariableCache, EntriesGrowOnWriteAndReadZerosPastTheirEnd) {
  ASSERT_EQ(LoadVariableCache(nullptr), EFI_SUCCESS);
  VariableCacheEntry *working = gVariableCache.Working;
  ASSERT_EQ(working[9].Size, 0u);
  const UINT16 value = 0xBEEF;
  // Writing two bytes at offset 10 of an empty entry grows it to 10 + 2 = 12 bytes. The gap before
  // the value is zeroed, and 0xBEEF lands low byte first.
  ASSERT_EQ(AccessCacheEntry(CacheOperation::Write, working, 9, 10, 2, const_cast<UINT16 *>(&value)), EFI_SUCCESS);
  ASSERT_EQ(working[9].Size, 12u);
  EXPECT_EQ(std::vector<UINT8>(working[9].Bytes, working[9].Bytes + 12),
            (std::vector<UINT8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEF, 0xBE}));

  const UINT8 eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(AccessCacheEntry(CacheOperation::Write, working, 10, 0, 8, const_cast<UINT8 *>(eight)), EFI_SUCCESS);
  UINT8 out[4];
  // The entry holds 8 bytes, so a 4-byte read at offset 6 finds two real bytes and pads the other
  // two with zeros. Starting exactly at the end still succeeds and gives zeros only.
  ASSERT_EQ(AccessCacheEntry(CacheOperation::Read, working, 10, 6, 4, out), EFI_SUCCESS);
  EXPECT_EQ(std::vector<UINT8>(out, out + 4), (std::vector<UINT8>{7, 8, 0, 0}));
  ASSERT_EQ(AccessCacheEntry(CacheOperation::Read, working, 10, 8, 4, out), EFI_SUCCESS);
  EXPECT_EQ(std::vector<UINT8>(out, out + 4), (std::vector<UINT8>{0, 0, 0, 0}));

  // An empty entry whose store has nothing leaves the caller's buffer alone.
  UINT8 untouched[2] = {0x55, 0x55};
  EXPECT_EQ(AccessCacheEntry(CacheOperation::Read, working, 11, 0, 2, untouched), EFI_INVALID_PARAMETER);
  EXPECT_EQ(untouched[0], 0x55);
  // kVariableCount is one past the last valid index, so this checks the upper bound itself.
  EXPECT_EQ(AccessCacheEntry(CacheOperation::Read, working, kVariableCount, 0, 2, untouched), EFI_INVALID_PARAMETER);
}

TEST_F(VariableCache, WritesRaiseTheChangeHookExceptForTheNoChangeIndexes) {
  ASSERT_EQ(LoadVariableCache(nullptr), EFI_SUCCESS);
  gVariableCache.Hooks = kCountingTable;
  struct Case {
    UINT32 index;
    bool raises;
  };
  for (const Case c : {Case{11, false}, Case{22, false}, Case{4, false}, Case{16, true}, Case{0, true}, Case{2, true}}) {
    // The flag is cleared for each case because an earlier raising index would leave it set. The
    // hook counter keeps running, so it is compared with its value before the write.
    gSettingsChanged = 0;
    const UINTN before = gValueChangedRuns;
    const UINT16 value = 7;
    ASSERT_EQ(WriteCachedValue(c.index, 0, 2, &value), EFI_SUCCESS) << c.index;
    EXPECT_EQ(gValueChangedRuns - before, c.raises ? 1u : 0u) << c.index;
    EXPECT_EQ(gSettingsChanged, c.raises ? 1 : 0) << c.index;
  }
  // Nothing reaches a store before the save.
  EXPECT_TRUE(Stored(16).empty());
  // A write the working copy refuses still raises the hook.
  const UINTN before = gValueChangedRuns;
  const UINT16 value = 7;
  // The caller gets the error from the refused write, but the hook has run all the same, so a hook
  // routine cannot take its call as proof that a value changed.
  EXPECT_EQ(WriteCachedValue(200, 0, 2, &value), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gValueChangedRuns - before, 1u);
}

EFI_STATUS EFIAPI RefusePool(EFI_MEMORY_TYPE, UINTN, VOID **) { return EFI_OUT_OF_RESOURCES; }

// Checks that a failed reload drops the edited 7 rather than leaving it to look like a current
// value.
TEST_F(VariableCache, AReloadThatCannotAllocateIsReportedAndLeavesNoStaleValue) {
  Store(9, {1, 2});
  ASSERT_EQ(LoadVariableCache(nullptr), EFI_SUCCESS);
  const UINT8 seven = 7;
  // The quiet write makes the working byte 7 while the store keeps 1, so the final read can tell a
  // stale value from a reloaded one.
  ASSERT_EQ(WriteCachedValueQuiet(9, 0, 1, &seven), EFI_SUCCESS);
  const auto allocate = bs()->AllocatePool;
  // Every pool allocation fails from here until the pointer is put back. The checks in between are
  // EXPECTs, which do not leave the test, so the restore is reached even when one of them fails.
  bs()->AllocatePool = RefusePool;
  EXPECT_EQ(DiscardChanges(0, nullptr), EFI_OUT_OF_RESOURCES);
  // An entry that cannot be refreshed is emptied, so its next read goes to the store.
  RefreshCacheEntry(9);
  // Must come before the last read, which has to allocate again to bring the emptied entry back
  // from the store.
  bs()->AllocatePool = allocate;
  EXPECT_EQ(WorkingByte(9, 0), 1);
}

TEST_F(VariableCache, PlatformLanguageIsAPositionToQuestionsAndWrittenAtOnce) {
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  (void)global;
  ASSERT_EQ(LoadVariableCache(nullptr), EFI_SUCCESS);
  const UINT16 french = 1;
  // The question's value is a position in the language list, and the cache translates it: position
  // 1 becomes the text fr-FR with its terminator. The text is in the store right away, without a
  // save.
  ASSERT_EQ(WriteCachedValue(kPlatformLangIndex, 0, 2, &french), EFI_SUCCESS);
  EXPECT_EQ(Working(1), (std::vector<UINT8>{'f', 'r', '-', 'F', 'R', 0}));
  EXPECT_EQ(Stored(1), (std::vector<UINT8>{'f', 'r', '-', 'F', 'R', 0}));
  UINT16 position = 0xFFFF;
  // The filler makes both halves of the 4-byte read visible: the first word must become the
  // position 1, and the second must be overwritten with zero.
  UINT16 pad[2] = {0xAAAA, 0xAAAA};
  ASSERT_EQ(ReadCachedValue(kPlatformLangIndex, 0, 4, pad, FALSE), EFI_SUCCESS);
  position = pad[0];
  EXPECT_EQ(position, 1);
  EXPECT_EQ(pad[1], 0);
  // A position outside the table names no language: nothing changes.
  const UINT16 beyond = 2;
  EXPECT_EQ(WriteCachedValue(kPlatformLangIndex, 0, 2, &beyond), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Stored(1), (std::vector<UINT8>{'f', 'r', '-', 'F', 'R', 0}));
}

// Code may hold a pointer into a working buffer, so save and discard must refill the buffer in
// place. The held pointer, the entry's pointer and the generation count are all compared at the
// end.
TEST_F(VariableCache, WorkingBuffersKeepTheirAddressThroughSaveAndDiscard) {
  Store(0, std::vector<UINT8>(kSetupSize, 2));
  EnterSetup();
  const UINT8 *held = gVariableCache.Working[0].Bytes;
  const UINT64 generation = gVariableCache.Generation;
  const UINT8 nine = 9;
  ASSERT_EQ(WriteCachedValue(0, 3, 1, &nine), EFI_SUCCESS);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(Stored(0)[3], 9);
  // The source byte lies inside the very buffer being written. It puts 2 over the saved 9, and the
  // discard has to bring the 9 back.
  ASSERT_EQ(WriteCachedValue(0, 3, 1, &held[0]), EFI_SUCCESS);
  ASSERT_EQ(DiscardChanges(0, nullptr), EFI_SUCCESS);
  EXPECT_EQ(gVariableCache.Working[0].Bytes, held);
  EXPECT_EQ(held[3], 9);
  EXPECT_EQ(gVariableCache.Generation, generation);
}

// The 3 is the control's default and was not stored. A discard goes back to the store, which has
// no such variable, so the entry ends up empty instead of returning to the default.
TEST_F(VariableCache, AMissingVariableStartsAtItsDefaultAndIsEmptyAfterADiscard) {
  EnterSetup();
  EXPECT_EQ(WorkingByte(0, 0), 3);
  ASSERT_EQ(DiscardChanges(0, nullptr), EFI_SUCCESS);
  EXPECT_EQ(gVariableCache.Working[0].Size, 0u);
}

}  // namespace
}  // namespace vexo::test
