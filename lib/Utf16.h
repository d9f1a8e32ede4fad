// UTF-16 (UCS-2) text helpers shared by the driver and the host tools. Every routine that
// writes takes the destination size in characters and always terminates within it.
#pragma once

#include <uefi/BaseTypes.h>

#include <string>
#include <string_view>

namespace vexo {

// Length in characters, not counting the terminator. A null pointer has length 0.
UINTN StrLen16(const CHAR16 *s);
// Length bounded by MaxChars (for text from outside that may lack a terminator).
UINTN StrnLen16(const CHAR16 *s, UINTN maxChars);
// Size in bytes including the terminator.
UINTN StrSize16(const CHAR16 *s);
int StrCmp16(const CHAR16 *a, const CHAR16 *b);
int StrnCmp16(const CHAR16 *a, const CHAR16 *b, UINTN n);
// Case-insensitive for ASCII letters only.
int StriCmp16(const CHAR16 *a, const CHAR16 *b);

// Copies Src into Dest (DestChars characters including the terminator), cutting what does not
// fit. Returns true when the whole text fitted.
bool StrCopy16(CHAR16 *dest, UINTN destChars, const CHAR16 *src);
bool StrCat16(CHAR16 *dest, UINTN destChars, const CHAR16 *src);

// Conversions. UTF-8 input that is malformed becomes U+FFFD; characters outside the BMP become
// U+FFFD in UCS-2 output.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);
inline std::string Utf16ToUtf8(const CHAR16 *s) {
  return Utf16ToUtf8(std::u16string_view(s ? s : u"", StrLen16(s)));
}

// ASCII <-> UCS-2 for the many fixed texts of the firmware (non-ASCII bytes become '?').
bool AsciiToUtf16(CHAR16 *dest, UINTN destChars, const char *src);
bool Utf16ToAscii(char *dest, UINTN destChars, const CHAR16 *src);

}  // namespace vexo
