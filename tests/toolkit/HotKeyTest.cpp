// The graphical hot keys: every row whose key and shift state match runs, in table order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/input/GuiHotKeys.h"

using namespace vexo;
using namespace vexo::toolkit;

namespace {

std::vector<int> gRan;
template <int N>
UINTN Record(UINTN a, UINTN b, UINTN c) {
  gRan.push_back(N);
  EXPECT_EQ(a + b + c, 0u);
  return 1;
}

constexpr UINT32 kLeftCtrl = EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED;
constexpr UINT32 kEitherCtrl = EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED;

constexpr GuiHotKeyRow kTable[] = {
    {GuiHotKey(SCAN_F9, 0), 0, Record<1>, 0},
    {GuiHotKey(SCAN_F9, 0), kEitherCtrl, Record<2>, 0},
    {GuiHotKey(SCAN_F10, 0), 0, Record<3>, 0},
    {GuiHotKey(SCAN_F9, 0), 0, Record<4>, 0},  // a second row for the same key runs too
    {GuiHotKey(0, u's'), kLeftCtrl, Record<5>, 0},
    {GuiHotKey(SCAN_F11, 0), 0, nullptr, 0},  // an empty handler
};

TEST(GuiHotKeys, MatchingRowsRunAsTheShiftStateMatchSays) {
  struct Case {
    UINT16 scan;
    CHAR16 character;
    UINT32 shift;
    std::vector<int> ran;
  };
  const Case cases[] = {
      {SCAN_F9, 0, 0, {1, 4}},
      {SCAN_F9, 0, EFI_SHIFT_STATE_VALID, {1, 4}},  // the valid bit alone is no modifier
      {SCAN_F9, 0, EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED, {2}},
      {SCAN_F9, 0, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED, {}},
      {SCAN_F10, 0, 0, {3}},
      {0, u's', kLeftCtrl, {5}},
      {0, u's', EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED, {}},
      {0, u's', 0, {}},
      {SCAN_F11, 0, 0, {}},
      {SCAN_F9, u'x', 0, {}},  // the character is part of the key
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.scan) + "/" + std::to_string(c.character) + "/" + std::to_string(c.shift));
    gRan.clear();
    KeyRecord key{};
    key.ScanCode = c.scan;
    key.UnicodeChar = c.character;
    key.KeyShiftState = c.shift;
    key.KeyToggleState = 0x55;  // toggles play no part
    EXPECT_FALSE(RunEngineHotKey(kTable, &key));
    EXPECT_EQ(gRan, c.ran);
  }
  KeyRecord f9{};
  f9.ScanCode = SCAN_F9;
  gRan.clear();
  EXPECT_FALSE(RunEngineHotKey(&f9));  // the pages' own F9 runs none of these rows
  EXPECT_FALSE(RunEngineHotKey(kTable, nullptr));
  EXPECT_TRUE(gRan.empty());
}

}  // namespace
