// Font files to read through the file layer when a font GUID is in no firmware volume. The
// list has one empty row, so no file is tried.
#pragma once

#include <uefi/Guid.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct FontFallbackRow {
  EFI_GUID File;
  const CHAR8 *Path;  // null: no fallback
};

inline constexpr FontFallbackRow kFontFallbackList[] = {
    {{}, nullptr},  // the one empty row
};

// The fallback path of the font file, or null.
inline const CHAR8 *FindFontFallback(const EFI_GUID &File) {
  for (const FontFallbackRow &row : kFontFallbackList) {
    if (row.Path != nullptr && CompareGuid(row.File, File)) return row.Path;
  }
  return nullptr;
}

}  // namespace vexo::toolkit
