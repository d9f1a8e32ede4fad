/*
 * Fills the session's font table in gToolkit.Fonts and answers typeface requests from it.
 * LoadGuiFonts empties the table, then asks the firmware volumes for each GUID, with the fallback
 * list second, and makes a stream and a typeface over the bytes. Entries are packed, so the first
 * font that loads becomes entry 0, which ChooseGuiTypeface gives out for a null or unknown GUID.
 */
#include "toolkit/text/GuiFonts.h"

#include "boot/screen/BootScreen.h"
#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/text/FontFallbackList.h"

#include <cstring>
#include <new>

namespace vexo::toolkit {
namespace {

// A fallback file's bytes in a new pool block, or EFI_NOT_FOUND.
EFI_STATUS ReadFallbackFont(const CHAR8 *Path, VOID **Buffer, UINTN *Size) {
  gfx::FileStream stream(Path);
  const UINTN length = stream.IsValid() ? stream.GetLength() : 0;
  if (length == 0) return EFI_NOT_FOUND;
  *Buffer = AllocateZeroPool(length);
  if (*Buffer == nullptr) return EFI_OUT_OF_RESOURCES;
  if (stream.Read(*Buffer, length) != length) {
    FreeAndClear(Buffer);
    return EFI_NOT_FOUND;
  }
  *Size = length;
  return EFI_SUCCESS;
}

// The two 64-bit halves of a GUID, as fonts are compared.
bool SameHalves(const EFI_GUID &a, const EFI_GUID &b) {
  UINT64 x[2], y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return x[0] == y[0] && x[1] == y[1];
}

// The stream reads Bytes in place, so typeface and stream are let go before the block is freed.
void ClearEntry(GuiFontEntry *Entry) {
  Entry->Typeface.reset();
  Entry->Stream.reset();
  FreeAndClear(&Entry->Bytes);
  *Entry = {};
}

}  // namespace

EFI_STATUS LoadGuiFonts() {
  GuiFontTable &table = gToolkit.Fonts;
  ReleaseGuiFonts();
  for (const EFI_GUID &guid : kGuiFontGuids) {
    VOID *bytes = nullptr;
    UINTN size = 0;
    if (EFI_ERROR(ReadLogoFile(&guid, &bytes, &size)) || bytes == nullptr || size == 0) {
      // Whatever a failed or empty read left is freed before the fallback reuses the pointer.
      FreeAndClear(&bytes);
      const CHAR8 *path = FindFontFallback(guid);
      if (path == nullptr || EFI_ERROR(ReadFallbackFont(path, &bytes, &size))) continue;
    }
    GuiFontEntry &entry = table.Entries[table.Count];
    entry.Guid = guid;
    entry.Bytes = bytes;
    entry.Size = size;
    // A failed allocation leaves Typeface null and so ends in the same clean-up as unreadable
    // bytes. Count has not moved by then, and the next font takes this slot.
    entry.Stream = std::shared_ptr<gfx::MemoryStream>(new (std::nothrow) gfx::MemoryStream(bytes, size));
    if (entry.Stream) entry.Typeface = gfx::Typeface::MakeFromStream(*entry.Stream);
    if (!entry.Typeface) {  // not a font the engine reads: no entry
      ClearEntry(&entry);
      continue;
    }
    ++table.Count;
  }
  return EFI_SUCCESS;
}

VOID ReleaseGuiFonts() {
  GuiFontTable &table = gToolkit.Fonts;
  for (GuiFontEntry &entry : table.Entries) ClearEntry(&entry);
  table.Count = 0;
}

std::shared_ptr<gfx::Typeface> ChooseGuiTypeface(const EFI_GUID *Guid) {
  const GuiFontTable &table = gToolkit.Fonts;
  if (table.Count == 0) return nullptr;
  if (Guid != nullptr) {
    for (UINT16 i = 0; i < table.Count; ++i) {
      if (SameHalves(table.Entries[i].Guid, *Guid)) return table.Entries[i].Typeface;
    }
  }
  return table.Entries[0].Typeface;
}

}  // namespace vexo::toolkit
