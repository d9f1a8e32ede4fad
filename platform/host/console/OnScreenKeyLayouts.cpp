/*
 * Lays out the two keyboards as constant tables: keys form rows, rows form a layout, and two
 * accessors hand the layouts out by reference. The tables have static lifetime, so a caller may
 * keep pointers to single keys. Key widths are relative units rather than pixels, and the build
 * itself adds them up row by row, so a row that no longer fills its layout stops compilation.
 */
#include "console/OnScreenKeyLayouts.h"

#include <uefi/SimpleText.h>

namespace vexo::host {
namespace {

// Two units is the width of an ordinary key; a letter is passed in upper case because the typing
// side derives the lower case from it.
constexpr OnScreenKey Char(const char *label, CHAR16 ch, UINT8 units = 2) { return {label, units, SCAN_NULL, ch}; }
constexpr OnScreenKey Scan(const char *label, UINT16 scan, UINT8 units) { return {label, units, scan, 0}; }

// Width 0 is a placeholder: each layout sets its own through Wide, and a bare use would make the
// row sum fall short.
constexpr OnScreenKey kBackspace = {"Bksp", 0, SCAN_NULL, CHAR_BACKSPACE};
constexpr OnScreenKey kEnter = {"Enter", 0, SCAN_NULL, CHAR_CARRIAGE_RETURN};

// The key comes in by value, so the shared constant keeps its width of 0.
constexpr OnScreenKey Wide(OnScreenKey key, UINT8 units) {
  key.Units = units;
  return key;
}

// Keypad: 9 units a row.
constexpr OnScreenKey kPad0[] = {Char("7", u'7'), Char("8", u'8'), Char("9", u'9'), Wide(kBackspace, 3)};
constexpr OnScreenKey kPad1[] = {Char("4", u'4'), Char("5", u'5'), Char("6", u'6'), Scan("Esc", SCAN_ESC, 3)};
constexpr OnScreenKey kPad2[] = {Char("1", u'1'), Char("2", u'2'), Char("3", u'3'), Wide(kEnter, 3)};
// 4 + 2 + 3 = 9 units.
constexpr OnScreenKey kPad3[] = {Char("0", u'0', 4), Char("-", u'-'), Char("+", u'+', 3)};
constexpr OnScreenKeyRow kPadRows[] = {{kPad0}, {kPad1}, {kPad2}, {kPad3}};

// Text: 28 units a row.
constexpr OnScreenKey kText0[] = {Char("1", u'1'), Char("2", u'2'), Char("3", u'3'), Char("4", u'4'), Char("5", u'5'),
                                  Char("6", u'6'), Char("7", u'7'), Char("8", u'8'), Char("9", u'9'), Char("0", u'0'),
                                  Char("-", u'-'), Wide(kBackspace, 6)};
constexpr OnScreenKey kText1[] = {Scan("Esc", SCAN_ESC, 4), Char("Q", u'Q'), Char("W", u'W'), Char("E", u'E'),
                                  Char("R", u'R'), Char("T", u'T'), Char("Y", u'Y'), Char("U", u'U'), Char("I", u'I'),
                                  Char("O", u'O'), Char("P", u'P'), Scan("Del", SCAN_DELETE, 4)};
// Caps has neither scan code nor character; its action alone tells the keyboard what to do. The
// row adds up to 5 + 9 * 2 + 5 = 28.
constexpr OnScreenKey kText2[] = {{"Caps", 5, SCAN_NULL, 0, KeyAction::Caps},
                                  Char("A", u'A'), Char("S", u'S'), Char("D", u'D'), Char("F", u'F'), Char("G", u'G'),
                                  Char("H", u'H'), Char("J", u'J'), Char("K", u'K'), Char("L", u'L'), Wide(kEnter, 5)};
constexpr OnScreenKey kText3[] = {Char("Z", u'Z'), Char("X", u'X'), Char("C", u'C'), Char("V", u'V'), Char("B", u'B'),
                                  Char("N", u'N'), Char("M", u'M'), Char(",", u','), Char(".", u'.'), Char("/", u'/'),
                                  Char(":", u':'), Char("_", u'_'), Char("@", u'@'), Char("+", u'+')};
constexpr OnScreenKey kText4[] = {Scan("<", SCAN_LEFT, 6), Char("Space", u' ', 16), Scan(">", SCAN_RIGHT, 6)};
constexpr OnScreenKeyRow kTextRows[] = {{kText0}, {kText1}, {kText2}, {kText3}, {kText4}};

constexpr UINT32 RowUnits(std::span<const OnScreenKey> keys) {
  UINT32 units = 0;
  for (const OnScreenKey &key : keys) units += key.Units;
  return units;
}
// A new row needs its own term here, as the sums are not taken from the row tables.
static_assert(RowUnits(kPad0) == 9 && RowUnits(kPad1) == 9 && RowUnits(kPad2) == 9 && RowUnits(kPad3) == 9);
static_assert(RowUnits(kText0) == 28 && RowUnits(kText1) == 28 && RowUnits(kText2) == 28 && RowUnits(kText3) == 28 &&
              RowUnits(kText4) == 28);

constexpr OnScreenKeyLayout kDigits{kPadRows, 9};
constexpr OnScreenKeyLayout kText{kTextRows, 28};

}  // namespace

const OnScreenKeyLayout &DigitLayout() { return kDigits; }
const OnScreenKeyLayout &TextLayout() { return kText; }

}  // namespace vexo::host
