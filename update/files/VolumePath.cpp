/*
 * Turns the volume prefix of a path into a number. The text before the first colon goes into a
 * scratch copy that is trimmed and read there, so the caller's path stays unchanged.
 */
#include "update/files/VolumePath.h"

#include "engine/core/Memory.h"
#include "lib/Utf16.h"

#include <cstring>

namespace vexo {

VOID TrimCharacter(CHAR16 *Text, CHAR16 Character) {
  if (Text == nullptr || Text[0] == 0) return;
  UINTN length = StrLen16(Text);
  UINTN lead = 0;
  while (lead < length && Text[lead] == Character) ++lead;
  if (lead != 0) {
    std::memmove(Text, Text + lead, (length - lead + 1) * sizeof(CHAR16));
    length -= lead;
  }
  while (length != 0 && Text[length - 1] == Character) --length;
  Text[length] = 0;
}

UINT64 ParseVolumeNumber(const CHAR16 *Path) {
  if (Path == nullptr) return kNoVolume;
  UINTN colon = 0;
  while (Path[colon] != 0 && Path[colon] != u':') ++colon;
  if (Path[colon] != u':') return kNoVolume;

  auto *prefix = static_cast<CHAR16 *>(AllocateZeroPool((colon + 1) * sizeof(CHAR16)));
  if (prefix == nullptr) return kNoVolume;
  std::memcpy(prefix, Path, colon * sizeof(CHAR16));
  // For "fs12" this leaves "s12" and the next call "12"; the order matters, because the 's' run
  // leads only once the 'f' is gone.
  TrimCharacter(prefix, u'f');
  TrimCharacter(prefix, u's');
  const CHAR16 *p = prefix;
  while (*p == u' ' || *p == u'\t') ++p;

  UINT64 value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    const UINT64 digit = (UINT64)(*p - u'0');
    // 0x1999999999999999 is the largest 64-bit value divided by 10, so at exactly that value only
    // a digit up to 5 still fits.
    if (value > 0x1999999999999999ull || (value == 0x1999999999999999ull && digit > 5)) {
      value = kNoVolume;
      break;
    }
    value = value * 10 + digit;
  }
  FreeAndClear(&prefix);
  return value;
}

}  // namespace vexo
