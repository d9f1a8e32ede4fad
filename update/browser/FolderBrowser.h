// What the update utility's and the settings-profile page's file lists share: the current
// folder (a volume path in a 700-byte block), moving up and down its folders, the choice of a
// listing entry by row, and the lines the lists show for a listing.
#pragma once

#include <uefi/Uefi.h>

#include "update/files/DirectoryListing.h"

namespace vexo {

inline constexpr UINTN kFolderBytes = 700;
inline constexpr UINTN kFolderChars = kFolderBytes / sizeof(CHAR16);  // terminator included
// The list binding counts rows in 8 bits.
inline constexpr UINT64 kMaxListRows = 255;

// A zero-filled 700-byte folder block, or null.
CHAR16 *AllocateFolder();
// Sets the folder to Text; FALSE (the folder unchanged) when it would not fit.
BOOLEAN SetFolder(CHAR16 *Folder, const CHAR16 *Text);
// Appends Name and a backslash; FALSE (the folder unchanged) when the result would not fit.
BOOLEAN EnterSubfolder(CHAR16 *Folder, const CHAR16 *Name);
// Drops the last folder name (cuts after the backslash before the trailing one); a volume root
// stays as it is.
VOID LeaveSubfolder(CHAR16 *Folder);

enum class ListingChoice : UINT8 {
  None,     // the folder cannot be listed
  Refill,   // the folder changed, or the row named no entry: list it again
  Stay,     // a folder that would not fit: the list stays as it is
  File,     // a file: *Path holds its full path
};
// Lists Folder again with the filters and takes entry Row: ".." leaves the folder and a
// directory is entered; a file gives its full path in a new pool block (*Path, freed by the
// caller).
ListingChoice ChooseListingEntry(CHAR16 *Folder, const CHAR16 *FilterA, const CHAR16 *FilterB, INT64 Row,
                                 CHAR16 **Path);

// A list's lines: pool blocks the list owns.
struct ListingLines {
  CHAR16 **Lines = nullptr;
  UINT64 Count = 0;
};
// One line per entry (at most 255): the modification time "%02d/%02d/%d %02d:%02d", then
// "<DIR>" and the name for a directory, the low 32 bits of the size and the name for a file.
// The old lines are freed first. EFI_OUT_OF_RESOURCES leaves no lines.
EFI_STATUS FormatListingLines(const DirectoryListing *Listing, ListingLines *Lines);
VOID FreeListingLines(ListingLines *Lines);

}  // namespace vexo
