/*
 * Measures, compares, copies and converts text, with no state kept between calls. Routines taking
 * a bare source pointer treat null as empty text. The bounded writers stop one short of the size,
 * terminate, and then report whether the source had ended there.
 */
#include "lib/Utf16.h"

namespace vexo {

UINTN StrLen16(const CHAR16 *s) {
  if (s == nullptr) return 0;
  UINTN n = 0;
  while (s[n] != 0) ++n;
  return n;
}

UINTN StrnLen16(const CHAR16 *s, UINTN maxChars) {
  if (s == nullptr) return 0;
  UINTN n = 0;
  while (n < maxChars && s[n] != 0) ++n;
  return n;
}

UINTN StrSize16(const CHAR16 *s) { return (StrLen16(s) + 1) * sizeof(CHAR16); }

int StrCmp16(const CHAR16 *a, const CHAR16 *b) {
  a = a ? a : u"";
  b = b ? b : u"";
  // The end of b needs no test of its own, because its zero differs from any nonzero character of
  // a.
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return (int)*a - (int)*b;
}

int StrnCmp16(const CHAR16 *a, const CHAR16 *b, UINTN n) {
  a = a ? a : u"";
  b = b ? b : u"";
  for (UINTN i = 0; i < n; ++i) {
    // Two terminators met together return 0 here, so neither text is read past its end.
    if (a[i] != b[i] || a[i] == 0) return (int)a[i] - (int)b[i];
  }
  return 0;
}

static CHAR16 AsciiLower(CHAR16 c) { return (c >= u'A' && c <= u'Z') ? (CHAR16)(c - u'A' + u'a') : c; }

int StriCmp16(const CHAR16 *a, const CHAR16 *b) {
  a = a ? a : u"";
  b = b ? b : u"";
  while (*a != 0 && AsciiLower(*a) == AsciiLower(*b)) {
    ++a;
    ++b;
  }
  return (int)AsciiLower(*a) - (int)AsciiLower(*b);
}

bool StrCopy16(CHAR16 *dest, UINTN destChars, const CHAR16 *src) {
  if (dest == nullptr || destChars == 0) return false;
  src = src ? src : u"";
  UINTN i = 0;
  // With destChars 4, "ABCD" is cut to "ABC"; src[3] is not the terminator, so the result is
  // false.
  for (; i + 1 < destChars && src[i] != 0; ++i) dest[i] = src[i];
  dest[i] = 0;
  return src[i] == 0;
}

bool StrCat16(CHAR16 *dest, UINTN destChars, const CHAR16 *src) {
  if (dest == nullptr || destChars == 0) return false;
  UINTN len = StrnLen16(dest, destChars);
  // No terminator lies within the buffer: its last character is given up for one and nothing is
  // appended.
  if (len >= destChars) {
    dest[destChars - 1] = 0;
    return false;
  }
  return StrCopy16(dest + len, destChars - len, src);
}

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  // Each input byte yields at most one character, so this reservation is enough.
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    unsigned char c = (unsigned char)in[i];
    char32_t cp;
    size_t extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      // A stray continuation byte or an impossible lead byte is replaced on its own.
      out.push_back(u'\xFFFD');
      ++i;
      continue;
    }
    // A sequence running past the end of the input becomes one U+FFFD and ends the conversion.
    if (i + extra >= in.size()) {
      out.push_back(u'\xFFFD');
      break;
    }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = (unsigned char)in[i + k];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // E2 82 AC gathers as 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(u'\xFFFD');
      // Only the lead byte is passed over, so C3 41 gives U+FFFD and then "A".
      ++i;
      continue;
    }
    i += extra + 1;
    out.push_back(cp <= 0xFFFF && !(cp >= 0xD800 && cp <= 0xDFFF) ? (char16_t)cp : u'\xFFFD');
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char16_t c : in) {
    if (c < 0x80) {
      out.push_back((char)c);
    } else if (c < 0x800) {
      out.push_back((char)(0xC0 | (c >> 6)));
      out.push_back((char)(0x80 | (c & 0x3F)));
    } else {
      out.push_back((char)(0xE0 | (c >> 12)));
      out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
      out.push_back((char)(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool AsciiToUtf16(CHAR16 *dest, UINTN destChars, const char *src) {
  if (dest == nullptr || destChars == 0) return false;
  src = src ? src : "";
  UINTN i = 0;
  for (; i + 1 < destChars && src[i] != 0; ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and pass the test below without
    // this cast.
    unsigned char c = (unsigned char)src[i];
    dest[i] = c < 0x80 ? (CHAR16)c : u'?';
  }
  dest[i] = 0;
  return src[i] == 0;
}

bool Utf16ToAscii(char *dest, UINTN destChars, const CHAR16 *src) {
  if (dest == nullptr || destChars == 0) return false;
  src = src ? src : u"";
  UINTN i = 0;
  for (; i + 1 < destChars && src[i] != 0; ++i) dest[i] = src[i] < 0x80 ? (char)src[i] : '?';
  dest[i] = 0;
  return src[i] == 0;
}

}  // namespace vexo
