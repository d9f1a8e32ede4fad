/*
 * Checks the table that maps hook ids to groups of routines, the dispatchers that run a group, and
 * the default routines. Most dispatch cases use the small kTestTable, whose routines leave a trace
 * or return distinct values, so the order and the choice between group and default can be read
 * from the result. The rule that runs through them is that an id missing from the table runs the
 * default, while an id with an empty group runs nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookTable.h"

using namespace vexo;

namespace {

// Shared by the routines below, so each case clears it before it dispatches.
std::string gTrace;

VOID First() { gTrace += "1"; }
VOID Second() { gTrace += "2"; }
VOID Fallback() { gTrace += "D"; }
// Returns 1 even for a null argument, so a result of 0 proves that it did not run.
UINTN OneArgFallback(VOID *arg) { return reinterpret_cast<UINTN>(arg) + 1; }
UINT8 ReturnsOne() { return 0x01; }
UINT8 ReturnsTwo() { return 0x02; }
UINT32 EditsKeyAndMaps(KeyRecord *key) {
  key->ScanCode = 0x17;  // must not reach the next routine
  return 13;
}
// Gives 3 only if the record still holds the caller's scan code. If the edit made by
// EditsKeyAndMaps leaked through, it would give 99.
UINT32 MapsFromScanCode(KeyRecord *key) { return key->ScanCode == 0x01 ? 3 : 99; }

constexpr HookRoutine kOrdered[] = {First, Second, First};
constexpr HookRoutine kPostStart[] = {ReturnsOne, ReturnsTwo};
constexpr HookRoutine kKeys[] = {EditsKeyAndMaps, MapsFromScanCode};
// The last two groups are present but empty, and HOOK_BEFORE_BOOT and HOOK_RESERVED_11 are left
// out, so both special cases can be tested.
constexpr HookGroup kTestTable[] = {
    {HookId::HOOK_CONSOLE_READY, HookKind::Plain, kOrdered},
    {HookId::HOOK_POST_START, HookKind::PostStart, kPostStart},
    {HookId::HOOK_MAP_KEY_ACTION, HookKind::MapKey, kKeys},
    {HookId::HOOK_RESERVED_10, HookKind::OneArgument, {}},
    {HookId::HOOK_RESERVED_27, HookKind::Plain, {}},
};

}  // namespace

TEST(HookTable, EveryIdHasItsGroup) {
  // Both bounds are included, so a gap anywhere in the id range is reported with its id in hex.
  for (UINT32 id = kFirstHookId; id <= kLastHookId; ++id) {
    EXPECT_NE(FindHook(static_cast<HookId>(id)), nullptr) << std::hex << id;
  }
  EXPECT_EQ(FindHook(HookId::HOOK_END), nullptr);
  EXPECT_TRUE(FindHook(HookId::HOOK_RESERVED_27)->Routines.empty());
  EXPECT_TRUE(FindHook(HookId::HOOK_RESERVED_1B)->Routines.empty());
  EXPECT_EQ(FindHook(HookId::HOOK_BEFORE_RESET)->Routines.size(), 5u);
  EXPECT_EQ(FindHook(HookId::HOOK_CONSOLE_READY)->Routines.size(), 6u);
  // An empty group runs nothing and does not fall back to its default.
  EXPECT_EQ(RunHook1(HookId::HOOK_RESERVED_27, OneArgFallback, nullptr), 0u);
}

TEST(HookDispatch, RunsRoutinesInOrderOrTheDefaultOnce) {
  gTrace.clear();
  RunHook(kTestTable, HookId::HOOK_CONSOLE_READY, Fallback);
  // First is listed twice and runs twice: a repeated routine is not dropped.
  EXPECT_EQ(gTrace, "121");

  gTrace.clear();
  RunHook(kTestTable, HookId::HOOK_BEFORE_BOOT, Fallback);  // absent from this table
  EXPECT_EQ(gTrace, "D");

  gTrace.clear();
  RunHook(kTestTable, HookId::HOOK_RESERVED_27, Fallback);
  EXPECT_EQ(gTrace, "");

  EXPECT_EQ(RunHook1(kTestTable, HookId::HOOK_RESERVED_10, OneArgFallback, nullptr), 0u);
  // The id is absent, so the default runs with the caller's argument: 41 + 1 = 42.
  EXPECT_EQ(RunHook1(kTestTable, HookId::HOOK_RESERVED_11, OneArgFallback, reinterpret_cast<VOID *>(41)), 42u);
  // The results of the two routines, 0x01 and 0x02, are combined into 0x03. With an empty table
  // the default's 0x02 stands alone.
  EXPECT_EQ(RunPostStartHook(kTestTable, ReturnsTwo), 0x03);
  EXPECT_EQ(RunPostStartHook(HookTableView{}, ReturnsTwo), 0x02);
}

TEST(HookDispatch, KeyRoutinesEachSeeTheCallersRecord) {
  KeyRecord key{};
  key.ScanCode = 0x01;
  EXPECT_EQ(MapKeyToActionHook(kTestTable, MapsFromScanCode, &key), 3u);  // the last routine's code
  // The caller's own record must also come back unchanged.
  EXPECT_EQ(key.ScanCode, 0x01);
}

TEST(DefaultRoutines, EngineOptionsAndPointerCodes) {
  // Filled with a value that neither expected result uses, so a missing write is noticed.
  UINT8 fourteenth = 0xAA, fifteenth = 0xAA;
  EngineOptionPointers options;
  options.Option[13] = &fourteenth;
  options.Option[14] = &fifteenth;
  EXPECT_EQ(GetEngineColorsHook(options), EFI_SUCCESS);
  EXPECT_EQ(fourteenth, 0x0F);
  EXPECT_EQ(fifteenth, 0x10);

  UINT8 all[kEngineOptionCount];
  EngineOptionPointers every;
  for (UINTN i = 0; i < kEngineOptionCount; ++i) every.Option[i] = &all[i];
  GetEngineOptionFlags(every);
  // One value per option, in index order. Entries 13 and 14 are again 0x0F and 0x10, as with
  // GetEngineColorsHook.
  const UINT8 expected[] = {0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01, 0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};
  for (UINTN i = 0; i < kEngineOptionCount; ++i) EXPECT_EQ(all[i], expected[i]) << i;

  // Pairs of click code and expected action; codes 3 and 7 have no action and give 0.
  const std::pair<UINT32, UINT32> clicks[] = {{1, 13}, {2, 20}, {3, 0}, {4, 9}, {6, 21}, {9, 22}, {7, 0}};
  for (auto [code, action] : clicks) {
    PointerClick click{0, 0, code};
    EXPECT_EQ(MapPointerActionHook(&click), action) << code;
  }
  EXPECT_EQ(MapPointerActionCode(nullptr), 0u);
}
