/*
 * Keeps a folder path in a fixed block, moves it up or down, and turns a directory listing into
 * display lines. FormatListingLines makes the lines; a row picked from them comes back to
 * ChooseListingEntry, which lists the folder again from gUsbVolumeList and then edits the folder
 * or builds a file path. The row is only a position, so the filters must be those of the list on
 * screen, or it names another entry. Names are appended directly, so the folder has to end in a
 * backslash.
 */
#include "update/browser/FolderBrowser.h"

#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "lib/Utf16.h"
#include "update/files/UsbVolumeList.h"

namespace vexo {
namespace {

constexpr UINTN kTimeChars = 24;
// Room for the time text, the separators and the size or "<DIR>" around a name.
constexpr UINTN kLineExtraChars = 64;

}  // namespace

CHAR16 *AllocateFolder() { return static_cast<CHAR16 *>(AllocateZeroPool(kFolderBytes)); }

// The longest text is 349 characters, because the 350 slots include the terminator.
BOOLEAN SetFolder(CHAR16 *Folder, const CHAR16 *Text) {
  if (Folder == nullptr || Text == nullptr || StrLen16(Text) >= kFolderChars) return FALSE;
  return StrCopy16(Folder, kFolderChars, Text) ? TRUE : FALSE;
}

// With "fs0:\" (5 characters) a name of 343 still fits, as 5 + 343 + 1 is 349; a name of 344 gives
// 350 and is refused before anything is appended.
BOOLEAN EnterSubfolder(CHAR16 *Folder, const CHAR16 *Name) {
  if (Folder == nullptr || Name == nullptr) return FALSE;
  // The name and its backslash after the folder, with the terminator.
  if (StrLen16(Folder) + StrLen16(Name) + 1 >= kFolderChars) return FALSE;
  StrCat16(Folder, kFolderChars, Name);
  StrCat16(Folder, kFolderChars, u"\\");
  return TRUE;
}

// For "fs1:\efi\boot\" the scan starts at 13, just before the last backslash, and stops at 9,
// which leaves "fs1:\efi\".
VOID LeaveSubfolder(CHAR16 *Folder) {
  if (Folder == nullptr) return;
  UINTN length = StrLen16(Folder);
  if (length == 0) return;
  // The trailing backslash is the end of the last name; the one before it ends its parent.
  UINTN end = Folder[length - 1] == u'\\' ? length - 1 : length;
  while (end > 0 && Folder[end - 1] != u'\\') --end;
  // A volume root ("fs1:\") has no backslash before its own.
  if (end == 0) return;
  Folder[end] = 0;
}

ListingChoice ChooseListingEntry(CHAR16 *Folder, const CHAR16 *FilterA, const CHAR16 *FilterB, INT64 Row,
                                 CHAR16 **Path) {
  if (Path != nullptr) *Path = nullptr;
  DirectoryListing *listing = ListDirectory(&gUsbVolumeList, Folder, FilterA, FilterB);
  if (listing == nullptr) return ListingChoice::None;
  // Refill also covers a row past the end, as the directory may have shrunk since it was shown.
  ListingChoice choice = ListingChoice::Refill;
  if (Row >= 0 && (UINT64)Row < listing->EntryCount && (UINT64)Row < kMaxListRows) {
    const CHAR16 *name = listing->EntryNames[Row];
    // This test comes before the general directory branch, which would append ".." to the path as
    // a name.
    if (listing->IsDirectory[Row] != 0 && StrCmp16(name, u"..") == 0) {
      LeaveSubfolder(Folder);
    } else if (listing->IsDirectory[Row] != 0) {
      if (!EnterSubfolder(Folder, name)) choice = ListingChoice::Stay;
    } else if (Path != nullptr) {
      const UINTN chars = StrLen16(Folder) + StrLen16(name) + 1;
      *Path = static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16)));
      if (*Path != nullptr) {
        StrCopy16(*Path, chars, Folder);
        StrCat16(*Path, chars, name);
        choice = ListingChoice::File;
      } else {
        choice = ListingChoice::Stay;
      }
    }
  }
  // The name points into the listing, so the listing is freed only after the folder or path has
  // been built from it.
  FreeDirectoryListing(&listing);
  return choice;
}

EFI_STATUS FormatListingLines(const DirectoryListing *Listing, ListingLines *Lines) {
  if (Lines == nullptr) return EFI_INVALID_PARAMETER;
  FreeListingLines(Lines);
  if (Listing == nullptr || Listing->EntryCount == 0) return EFI_SUCCESS;
  const UINT64 count = Listing->EntryCount < kMaxListRows ? Listing->EntryCount : kMaxListRows;
  Lines->Lines = static_cast<CHAR16 **>(AllocateZeroPool((UINTN)count * sizeof(CHAR16 *)));
  if (Lines->Lines == nullptr) return EFI_OUT_OF_RESOURCES;
  // Count is set before the lines exist so that a failure midway can free them all; slots not
  // reached yet are null.
  Lines->Count = count;
  for (UINT64 i = 0; i < count; ++i) {
    const EFI_TIME &t = Listing->ModificationTimes[i];
    // Even nonsense fields fit: "255/255/65535 255:255" is 21 characters plus the terminator.
    CHAR16 time[kTimeChars];
    FormatWideText(time, u"%02d/%02d/%d %02d:%02d", (UINTN)t.Month, (UINTN)t.Day, (UINTN)t.Year, (UINTN)t.Hour,
                   (UINTN)t.Minute);
    const CHAR16 *name = Listing->EntryNames[i] != nullptr ? Listing->EntryNames[i] : u"";
    const UINTN chars = StrLen16(name) + kLineExtraChars;
    auto *line = static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16)));
    if (line == nullptr) {
      FreeListingLines(Lines);
      return EFI_OUT_OF_RESOURCES;
    }
    // With a 16-character time, both formats start the name at column 39: 16 + 10 + 5 + 8 here, 16
    // + 5 + 10 + 8 for a file.
    if (Listing->IsDirectory[i] != 0) {
      FormatWideTextN(line, chars, u"%s          %s        %s", (const CHAR16 *)time, u"<DIR>", name);
    } else {
      FormatWideTextN(line, chars, u"%s     %10d        %s", (const CHAR16 *)time, (UINTN)(UINT32)Listing->FileSizes[i],
                      name);
    }
    Lines->Lines[i] = line;
  }
  return EFI_SUCCESS;
}

VOID FreeListingLines(ListingLines *Lines) {
  if (Lines == nullptr || Lines->Lines == nullptr) {
    if (Lines != nullptr) Lines->Count = 0;
    return;
  }
  for (UINT64 i = 0; i < Lines->Count; ++i) FreeAndClear(&Lines->Lines[i]);
  FreeAndClear(&Lines->Lines);
  Lines->Count = 0;
}

}  // namespace vexo
