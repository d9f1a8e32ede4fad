// The 8-bit, zero-padded form a drive takes its passwords in, wiped when it goes.
#pragma once

#include <uefi/HddSecurity.h>

#include "engine/core/SecureWipe.h"

namespace vexo {

// a-z are upper-cased and the low byte of each character is kept, at most 33 of them.
struct DrivePassword {
  UINT8 Bytes[HDD_PASSWORD_BYTES] = {};

  explicit DrivePassword(const CHAR16 *Text) {
    for (UINTN i = 0; Text != nullptr && i < HDD_PASSWORD_BYTES && Text[i] != 0; ++i) {
      CHAR16 c = Text[i];
      if (c >= u'a' && c <= u'z') c = static_cast<CHAR16>(c - u'a' + u'A');
      Bytes[i] = static_cast<UINT8>(c & 0xFF);
    }
  }
  ~DrivePassword() { WipeMemory(Bytes, sizeof(Bytes)); }
  DrivePassword(const DrivePassword &) = delete;
  DrivePassword &operator=(const DrivePassword &) = delete;
};

}  // namespace vexo
