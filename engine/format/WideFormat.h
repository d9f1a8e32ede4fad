// The printf-style UTF-16 formatter of the whole driver, with %r status names. Every form is
// bounded: output stops one character before the end of the buffer and is always terminated.
#pragma once

#include <array>
#include <span>

#include "engine/format/FormatArg.h"

namespace vexo {

inline constexpr UINTN kFormatError = ~(UINTN)0;

// Characters written, the terminator not counted. A NULL buffer or format, or a size of 0,
// gives kFormatError and writes nothing.
UINTN FormatWideTextV(CHAR16 *Dest, UINTN SizeInChars, const CHAR16 *Format, std::span<const FormatArg> Args);

template <class... Args>
UINTN FormatWideTextN(CHAR16 *Dest, UINTN SizeInChars, const CHAR16 *Format, const Args &...args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatWideTextV(Dest, SizeInChars, Format, list);
}

// The buffer's size comes from its array type.
template <UINTN N, class... Args>
UINTN FormatWideText(CHAR16 (&Dest)[N], const CHAR16 *Format, const Args &...args) {
  return FormatWideTextN(Dest, N, Format, args...);
}

}  // namespace vexo
