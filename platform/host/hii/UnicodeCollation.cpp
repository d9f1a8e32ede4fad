// Unicode Collation (1 and 2) for English: case folding of ASCII and Latin-1, wildcard
// matching ('*', '?', '[...]' with ranges) and 8.3 FAT name conversion.
#include <cwctype>

#include "hii/HiiHost.h"

namespace vexo::host {
namespace {

CHAR16 Upper(CHAR16 c) {
  if (c >= u'a' && c <= u'z') return (CHAR16)(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return (CHAR16)(c - 0x20);
  return c;
}
CHAR16 Lower(CHAR16 c) {
  if (c >= u'A' && c <= u'Z') return (CHAR16)(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return (CHAR16)(c + 0x20);
  return c;
}

// Characters a FAT short name may hold besides letters and digits.
bool FatAllowed(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return true;
  if (c >= u'A' && c <= u'Z') return true;
  for (CHAR16 ok : std::u16string_view(u"$%'-_@~`!(){}^#&")) {
    if (c == ok) return true;
  }
  return c >= 0x80 && c <= 0xFF;
}

// Bounded by the pattern: every step consumes a pattern character or a string character.
bool Match(const CHAR16 *s, const CHAR16 *p, int depth) {
  if (depth > 64) return false;
  while (*p) {
    switch (*p) {
      case u'*':
        ++p;
        for (const CHAR16 *t = s;; ++t) {
          if (Match(t, p, depth + 1)) return true;
          if (*t == 0) return false;
        }
      case u'?':
        if (*s == 0) return false;
        ++s;
        ++p;
        break;
      case u'[': {
        if (*s == 0) return false;
        const CHAR16 c = Upper(*s);
        bool found = false;
        ++p;
        CHAR16 prev = 0;
        while (*p && *p != u']') {
          if (*p == u'-' && prev && p[1] && p[1] != u']') {
            if (c >= Upper(prev) && c <= Upper(p[1])) found = true;
            prev = 0;
            p += 2;
            continue;
          }
          if (Upper(*p) == c) found = true;
          prev = *p++;
        }
        if (*p != u']' || !found) return false;
        ++p;
        ++s;
        break;
      }
      default:
        if (Upper(*s) != Upper(*p)) return false;
        ++s;
        ++p;
    }
  }
  return *s == 0;
}

}  // namespace

INTN EFIAPI HiiHost::StriColl(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *Str1, CHAR16 *Str2) {
  if (Str1 == nullptr || Str2 == nullptr) return Str1 == Str2 ? 0 : (Str1 ? 1 : -1);
  while (*Str1 && Upper(*Str1) == Upper(*Str2)) {
    ++Str1;
    ++Str2;
  }
  return (INTN)Upper(*Str1) - (INTN)Upper(*Str2);
}

BOOLEAN EFIAPI HiiHost::MetaiMatch(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *String, CHAR16 *Pattern) {
  if (String == nullptr || Pattern == nullptr) return FALSE;
  return Match(String, Pattern, 0) ? TRUE : FALSE;
}

VOID EFIAPI HiiHost::StrLwr(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *Str) {
  for (; Str && *Str; ++Str) *Str = Lower(*Str);
}

VOID EFIAPI HiiHost::StrUpr(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *Str) {
  for (; Str && *Str; ++Str) *Str = Upper(*Str);
}

VOID EFIAPI HiiHost::FatToStr(EFI_UNICODE_COLLATION_PROTOCOL *This, UINTN FatSize, CHAR8 *Fat, CHAR16 *String) {
  if (String == nullptr) return;
  UINTN i = 0;
  for (; Fat && i < FatSize && Fat[i] != 0; ++i) String[i] = (CHAR16)(UINT8)Fat[i];
  String[i] = 0;
}

// Upper-cases into at most FatSize bytes, dropping '.' and ' ' and writing '_' for characters
// a FAT name cannot hold; TRUE when any such substitution happened.
BOOLEAN EFIAPI HiiHost::StrToFat(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *String, UINTN FatSize, CHAR8 *Fat) {
  if (String == nullptr || Fat == nullptr) return FALSE;
  BOOLEAN lossy = FALSE;
  UINTN n = 0;
  for (; *String && n < FatSize; ++String) {
    const CHAR16 c = Upper(*String);
    if (c == u'.' || c == u' ') continue;
    if (FatAllowed(c)) {
      Fat[n++] = (CHAR8)c;
    } else {
      Fat[n++] = '_';
      lossy = TRUE;
    }
  }
  return lossy;
}

}  // namespace vexo::host
