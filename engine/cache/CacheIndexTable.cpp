/*
 * Answers which row of rules applies to a variable index. Indexes with a fixed meaning have rows
 * in a constant table whose order is checked at compile time, and the lookup gives the rest one
 * shared row. Nothing here changes at run time, so returned references stay valid.
 */
#include "engine/cache/CacheIndexTable.h"

namespace vexo {
namespace {

using enum VariableStoreKind;
using enum ValueSetCopy;

constexpr SpecialIndexRow kCacheIndexTable[] = {
    {1, 1, Uefi, true, true, None},             // platform language
    {2, 2, Uefi, true, true, Question},         // boot timeout
    {3, 3, Uefi, true, false, None},            // user-defaults blob
    {4, 4, Uefi, false, false, Question},       // dynamic submenu entries
    {5, 5, Uefi, true, true, Question},         // "OzrVynSetup"
    {6, 6, Uefi, true, true, None},             // "IDESecDev"
    {7, 7, Uefi, true, false, WholeEntry},      // "BootOrder"
    {8, 8, Uefi, true, false, LegacyReorder},   // "LegacyDevOrder"
    {9, 10, Uefi, false, true, None},
    {11, 12, Uefi, false, false, Question},     // boot option and boot-menu counts
    {13, 13, Uefi, false, true, None},
    {14, 14, Uefi, false, true, Question},
    {15, 15, Uefi, false, true, None},          // device count of the current legacy group
    {16, 16, Hii, true, true, Question},
    {17, 20, Hii, false, true, Question},       // 18 is "DynamicPageCount"
    {21, 21, Hii, true, true, Question},
    {22, 22, Uefi, false, true, Question},      // driver option count
    {23, 23, Uefi, true, true, WholeEntry},     // "DriverOrder"
    {24, 25, Uefi, false, true, None},
    {26, 30, Hii, false, true, Question},
    {47, 54, Uefi, true, true, Question},
};

// The lookup does not test this row's First and Last. Index 0, 31 to 46 and 55 upward get it
// because no table row holds them.
constexpr SpecialIndexRow kOrdinaryIndex = {0, 0xFFFFFFFF, Hii, true, true, Question};

// Rows must ascend without overlap, but gaps are allowed: after 26 to 30 next is 31, so a row
// starting at 47 passes and one starting at 30 stops the build. Starting next at 1 keeps index 0
// out of the table.
constexpr bool RowsAreOrdered() {
  UINT32 next = 1;
  for (const SpecialIndexRow &row : kCacheIndexTable) {
    if (row.First < next || row.Last < row.First) return false;
    next = row.Last + 1;
  }
  return true;
}
static_assert(RowsAreOrdered());

}  // namespace

const SpecialIndexRow &SpecialIndex(UINT32 Index) {
  for (const SpecialIndexRow &row : kCacheIndexTable) {
    if (Index >= row.First && Index <= row.Last) return row;
  }
  return kOrdinaryIndex;
}

}  // namespace vexo
