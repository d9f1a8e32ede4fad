// Key names of scripts and the command line ("F2", "Esc", "Shift+Tab", "a") and the UEFI key
// each one stands for.
#pragma once

#include <uefi/SimpleText.h>

#include <optional>
#include <string_view>

namespace vexo::host {

struct NamedKey {
  std::string_view name;
  UINT16 scanCode;
  CHAR16 unicodeChar;
};

inline constexpr NamedKey kNamedKeys[] = {
    {"Up", SCAN_UP, 0},          {"Down", SCAN_DOWN, 0},        {"Right", SCAN_RIGHT, 0},
    {"Left", SCAN_LEFT, 0},      {"Home", SCAN_HOME, 0},        {"End", SCAN_END, 0},
    {"Insert", SCAN_INSERT, 0},  {"Ins", SCAN_INSERT, 0},       {"Delete", SCAN_DELETE, 0},
    {"Del", SCAN_DELETE, 0},     {"PgUp", SCAN_PAGE_UP, 0},     {"PageUp", SCAN_PAGE_UP, 0},
    {"PgDn", SCAN_PAGE_DOWN, 0}, {"PageDown", SCAN_PAGE_DOWN, 0}, {"F1", SCAN_F1, 0},
    {"F2", SCAN_F2, 0},          {"F3", SCAN_F3, 0},            {"F4", SCAN_F4, 0},
    {"F5", SCAN_F5, 0},          {"F6", SCAN_F6, 0},            {"F7", SCAN_F7, 0},
    {"F8", SCAN_F8, 0},          {"F9", SCAN_F9, 0},            {"F10", SCAN_F10, 0},
    {"F11", SCAN_F11, 0},        {"F12", SCAN_F12, 0},          {"Esc", SCAN_ESC, 0},
    {"Escape", SCAN_ESC, 0},     {"Enter", 0, CHAR_CARRIAGE_RETURN}, {"Tab", 0, CHAR_TAB},
    {"Backspace", 0, CHAR_BACKSPACE}, {"Space", 0, u' '},
};

struct ParsedKey {
  UINT16 scanCode = 0;
  CHAR16 unicodeChar = 0;
  UINT32 shiftState = 0;  // the EFI_*_PRESSED bits of the named modifiers
};

// "Shift+Tab", "Ctrl+Alt+Del", "F8", "a": modifiers are Shift, Ctrl, Alt and Logo (left keys);
// a single printable character stands for itself. Names are case-insensitive.
std::optional<ParsedKey> ParseKeyName(std::string_view text);

}  // namespace vexo::host
