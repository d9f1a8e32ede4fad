// The fonts of a graphical session: up to three font files read from the firmware volumes by
// their file GUIDs, each kept with the memory stream over its bytes and the typeface made from
// it, and the choice of a typeface by font GUID.
#pragma once

#include <uefi/Guid.h>
#include <uefi/Uefi.h>

#include "gfx/Stream.h"
#include "gfx/Typeface.h"

#include <memory>

namespace vexo::toolkit {

// The font files in the order the table is filled; the first is also the font property value
// of the style tables.
inline constexpr UINTN kGuiFontCount = 3;
inline constexpr EFI_GUID kGuiFontGuids[kGuiFontCount] = {
    {0x10131007, 0x9edd, 0x469f, {0xa0, 0x7a, 0x6d, 0x87, 0x5c, 0x1f, 0xf8, 0x5f}},
    {0x5c617e2e, 0xb148, 0x41c2, {0xa6, 0xba, 0x88, 0x6b, 0xc6, 0xa0, 0x94, 0x20}},
    {0xf1d5b606, 0xabf8, 0x4dd1, {0x93, 0xf3, 0x16, 0x5e, 0xfb, 0x07, 0xc8, 0xa1}},
};

struct GuiFontEntry {
  EFI_GUID Guid;
  VOID *Bytes;  // pool block, owned
  UINTN Size;
  std::shared_ptr<gfx::MemoryStream> Stream;  // over Bytes, not a copy
  std::shared_ptr<gfx::Typeface> Typeface;
};

// Entries 0 to Count - 1 are filled; a font that could not be read leaves no entry.
struct GuiFontTable {
  GuiFontEntry Entries[kGuiFontCount] = {};
  UINT16 Count = 0;
};

// Fills the table from the firmware volumes (once per graphical session); always EFI_SUCCESS.
EFI_STATUS LoadGuiFonts();
// The session's end: each entry's bytes freed, its stream and typeface released, count 0.
VOID ReleaseGuiFonts();
// The typeface of the first entry whose GUID equals Guid, else entry 0's; null when the table
// is empty (the paint then keeps gfx's default typeface, the built-in font).
std::shared_ptr<gfx::Typeface> ChooseGuiTypeface(const EFI_GUID *Guid);

}  // namespace vexo::toolkit
