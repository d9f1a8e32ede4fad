/*
 * Turns a key name into a scan code, character and shift bits. Modifier prefixes are stripped
 * first, the rest is looked up in kNamedKeys, and failing that it must be a single character.
 */
#include "console/KeyNames.h"

#include <lib/Utf16.h>

namespace vexo::host {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct Modifier {
  std::string_view name;
  UINT32 bit;
};
constexpr Modifier kModifiers[] = {{"Shift", EFI_LEFT_SHIFT_PRESSED},  {"Ctrl", EFI_LEFT_CONTROL_PRESSED},
                                   {"Control", EFI_LEFT_CONTROL_PRESSED}, {"Alt", EFI_LEFT_ALT_PRESSED},
                                   {"Logo", EFI_LEFT_LOGO_PRESSED}};

}  // namespace

std::optional<ParsedKey> ParseKeyName(std::string_view text) {
  ParsedKey key;
  // Everything before the last '+' names modifiers; "+" alone (or "Shift++") is the plus key.
  for (size_t plus = text.find('+'); plus != std::string_view::npos && plus + 1 < text.size();
       plus = text.find('+')) {
    // For "Shift++" the '+' at index 5 cuts off "Shift" and leaves "+"; there plus + 1 equals the
    // size, so the loop ends with the plus key.
    const std::string_view name = text.substr(0, plus);
    bool known = false;
    for (const Modifier &m : kModifiers) {
      if (EqualsNoCase(name, m.name)) {
        key.shiftState |= m.bit;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  for (const NamedKey &named : kNamedKeys) {
    if (EqualsNoCase(text, named.name)) {
      key.scanCode = named.scanCode;
      key.unicodeChar = named.unicodeChar;
      return key;
    }
  }
  const std::u16string chars = Utf8ToUtf16(text);
  // Refuses control characters, and characters that need two UTF-16 units, since unicodeChar holds
  // only one.
  if (chars.size() != 1 || chars[0] < u' ') return std::nullopt;
  key.unicodeChar = chars[0];
  return key;
}

}  // namespace vexo::host
