// EFI_GUID (UEFI 2.x, Appendix A) with comparison and text formatting.
#pragma once

#include <cstdio>
#include <cstring>

#include "BaseTypes.h"

// Holds the 16-byte identifier that names protocols and packages, and turns it into text and back.
// Equality and the zero test both go through one byte compare. Parsing collects sixteen bytes
// first and fills the caller's struct only once the whole text has passed, so a rejected string
// leaves the output untouched.
struct EFI_GUID {
  UINT32 Data1;
  UINT16 Data2;
  UINT16 Data3;
  UINT8 Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16);

inline bool CompareGuid(const EFI_GUID &a, const EFI_GUID &b) {
  // A byte compare is valid because the size assert rules out padding between the fields.
  return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0;
}
inline bool operator==(const EFI_GUID &a, const EFI_GUID &b) { return CompareGuid(a, b); }
inline bool IsZeroGuid(const EFI_GUID &g) { return CompareGuid(g, EFI_GUID{}); }

// Registry format "8-4-4-4-12" in upper case; Buffer holds at least 37 characters.
inline constexpr UINTN GUID_STRING_LENGTH = 36;
inline void FormatGuid(const EFI_GUID &g, char *buffer, UINTN size) {
  std::snprintf(buffer, size, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

// Parses "8-4-4-4-12" (either case); false on any other shape.
inline bool ParseGuid(const char *text, EFI_GUID *out) {
  if (text == nullptr || std::strlen(text) != GUID_STRING_LENGTH) {
    return false;
  }
  UINT8 bytes[16];
  int n = 0;
  // Groups have an even number of digits, so the pair at i and i + 1 never straddles a dash; 36
  // characters less 4 dashes give exactly 16 bytes.
  for (UINTN i = 0; i < GUID_STRING_LENGTH;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    int hi = hex(text[i]), lo = hex(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = (UINT8)(hi << 4 | lo);
    i += 2;
  }
  // The text has the high digits first, so shifts build the integers: "330D4706" becomes
  // 0x330D4706 whatever the byte order in memory.
  out->Data1 = (UINT32)bytes[0] << 24 | (UINT32)bytes[1] << 16 | (UINT32)bytes[2] << 8 | bytes[3];
  out->Data2 = (UINT16)(bytes[4] << 8 | bytes[5]);
  out->Data3 = (UINT16)(bytes[6] << 8 | bytes[7]);
  std::memcpy(out->Data4, bytes + 8, 8);
  return true;
}
