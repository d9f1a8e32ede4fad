// The update index of the board: up to 20 release records ("<version>", "<release-date>" and
// "<path>" lines) read from the downloaded text, with entry 0 holding the newest release.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct HttpSession;

inline constexpr UINTN kUpdateIndexRecords = 20;
inline constexpr UINT64 kUpdateIndexNoVersion = 315;  // "03" "15": what an index without records yields

struct UpdateIndexEntry {
  CHAR16 *Name;  // the release's file name (a pool block), or null
  UINT64 Version;
  UINT16 Year;  // the year minus 2000, modulo 256
  UINT8 Month;
  UINT8 Day;
  CHAR16 *ROMPath;  // the folder without its trailing separator (a pool block), or null
};
static_assert(offsetof(UpdateIndexEntry, Year) == 16);
static_assert(offsetof(UpdateIndexEntry, ROMPath) == 24);
static_assert(sizeof(UpdateIndexEntry) == 32);

// Parses the text (Size bytes, no NUL needed) into a new array of kUpdateIndexRecords records,
// stored in *Records and the session (IdexDataptr and the count; the earlier array is released).
// A missing tag or a malformed value ends the parse; the records read before stand.
EFI_STATUS AnalyzeIdx(HttpSession *Session, const CHAR8 *Text, UINTN Size, UpdateIndexEntry **Records);
// Day, month and year from the text after "<release-date>"; FALSE when malformed.
BOOLEAN ParseReleaseDate(const CHAR8 *Text, UINTN Size, UpdateIndexEntry *Record);
// Name and folder from the text after "<path>"; FALSE when the line has no separator or no name.
BOOLEAN GetPath(const CHAR8 *Text, UINTN Size, UpdateIndexEntry *Record);
// Splits Path (Length bytes) at its last Separator into two new wide strings.
BOOLEAN SplitPathAtLastSeparator(const CHAR8 *Path, UINTN Length, CHAR8 Separator, CHAR16 **Folder, CHAR16 **Name);
// Frees the records' strings (entry 0 may share those of a later record) and the array.
VOID ReleaseIndexEntries(UpdateIndexEntry **Records);

}  // namespace vexo
