/*
 * Reads a directory record by record into four parallel arrays that share EntryCount as their
 * length. ListDirectory opens the folder, ReadEntry fetches each record into one reused block, the
 * filters drop unwanted files, and AppendEntry copies what is left. The count rises only once all
 * four arrays hold the new element, so a half-built listing can still go to FreeDirectoryListing.
 */
#include "update/files/DirectoryListing.h"

#include <uefi/FileInfo.h>
#include <uefi/SimpleFileSystem.h>

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "update/files/UsbFiles.h"

namespace vexo {
namespace {

// Grows one array of the listing by one element.
template <class T>
BOOLEAN GrowByOne(T **Array, UINT64 Count) {
  // For the first element the old pointer is null and the old size is 0.
  VOID *grown = ReallocateCopy(*Array, (UINTN)Count * sizeof(T), (UINTN)(Count + 1) * sizeof(T));
  if (grown == nullptr) return FALSE;
  *Array = static_cast<T *>(grown);
  return TRUE;
}

BOOLEAN AppendEntry(DirectoryListing *Listing, const EFI_FILE_INFO *Info, const CHAR16 *Name) {
  const UINT64 n = Listing->EntryCount;
  // When a later array fails to grow, the earlier ones keep a spare element beyond EntryCount,
  // which nobody reads.
  if (!GrowByOne(&Listing->EntryNames, n) || !GrowByOne(&Listing->IsDirectory, n) ||
      !GrowByOne(&Listing->FileSizes, n) || !GrowByOne(&Listing->ModificationTimes, n)) {
    return FALSE;
  }
  Listing->EntryNames[n] = DuplicateWideString(Name);
  if (Listing->EntryNames[n] == nullptr) return FALSE;
  const BOOLEAN directory = (Info->Attribute & EFI_FILE_DIRECTORY) != 0;
  Listing->IsDirectory[n] = directory ? 1 : 0;
  Listing->FileSizes[n] = directory ? 0 : Info->FileSize;
  Listing->ModificationTimes[n] = Info->ModificationTime;
  Listing->EntryCount = n + 1;
  return TRUE;
}

// Reads the next entry into *Block (grown when the file system asks for more room).
// FALSE at the end of the directory, on a read error or when the block cannot grow.
BOOLEAN ReadEntry(EFI_FILE_PROTOCOL *Directory, VOID **Block, UINTN *BlockSize) {
  // Read takes the room in size and returns the bytes used, or the bytes needed when the block is
  // too small.
  UINTN size = *BlockSize;
  EFI_STATUS status = Directory->Read(Directory, &size, *Block);
  if (status == EFI_BUFFER_TOO_SMALL || (!EFI_ERROR(status) && size > *BlockSize)) {
    // Without a larger size to grow to, a second read would fail the same way.
    if (size <= *BlockSize) return FALSE;
    VOID *grown = ReallocateCopy(*Block, *BlockSize, size);
    if (grown == nullptr) return FALSE;
    *Block = grown;
    *BlockSize = size;
    // A read refused for lack of room does not advance the directory, so this one returns the same
    // entry.
    status = Directory->Read(Directory, &size, *Block);
  }
  // The end of a directory is a successful read of 0 bytes, so the size check is what ends the
  // loop. The smallest record accepted is the fixed part plus one character.
  return !EFI_ERROR(status) && size >= SIZE_OF_EFI_FILE_INFO + sizeof(CHAR16) && size <= *BlockSize;
}

}  // namespace

DirectoryListing *ListDirectory(const UsbVolumeList *List, const CHAR16 *Folder, const CHAR16 *FilterA,
                                const CHAR16 *FilterB) {
  if (List == nullptr || List->VolumeCount == 0) return nullptr;
  EFI_FILE_PROTOCOL *directory = OpenFileByPath(List, Folder, kFileModeRead);
  if (directory == nullptr) return nullptr;
  auto *listing = static_cast<DirectoryListing *>(AllocateZeroPool(sizeof(DirectoryListing)));
  UINTN blockSize = kDefaultFileInfoSize;
  VOID *block = AllocateZeroPool(blockSize);
  CHAR16 *name = nullptr;  // one character longer than the name field, so always terminated
  BOOLEAN ok = listing != nullptr && block != nullptr;
  while (ok && ReadEntry(directory, &block, &blockSize)) {
    const auto *info = static_cast<const EFI_FILE_INFO *>(block);
    // This is the room in the whole block, not the length of this name. Remains of a longer
    // earlier name may follow the terminator, but string functions stop before them.
    const UINTN nameBytes = blockSize - SIZE_OF_EFI_FILE_INFO;
    FreeAndClear(&name);
    name = static_cast<CHAR16 *>(AllocateZeroPool(nameBytes + sizeof(CHAR16)));
    if (name == nullptr) break;
    std::memcpy(name, (const UINT8 *)block + SIZE_OF_EFI_FILE_INFO, nameBytes);
    // Comparing two characters includes the terminator, so "." matches while ".." and ".x" do not.
    if (CompareWideStringN(name, u".", 2) == 0) continue;
    const BOOLEAN directoryEntry = (info->Attribute & EFI_FILE_DIRECTORY) != 0;
    // The filter may occur anywhere in the name: ".cap" also takes "a.cap.bak". With both filters
    // null only directories remain.
    const BOOLEAN matches = (FilterA != nullptr && FindWideSubstring(name, FilterA) != nullptr) ||
                            (FilterB != nullptr && FindWideSubstring(name, FilterB) != nullptr);
    if (!directoryEntry && !matches) continue;
    ok = AppendEntry(listing, info, name);
  }
  FreeAndClear(&name);
  FreeAndClear(&block);
  directory->Close(directory);
  // A failed append discards the whole listing. An empty directory is no failure and gives a
  // listing with EntryCount 0.
  if (!ok) FreeDirectoryListing(&listing);
  return listing;
}

// The structure goes last, since it holds the pointers to the arrays, and the names go before the
// array that points to them.
VOID FreeDirectoryListing(DirectoryListing **Listing) {
  if (Listing == nullptr || *Listing == nullptr) return;
  DirectoryListing *listing = *Listing;
  for (UINT64 i = 0; listing->EntryNames != nullptr && i < listing->EntryCount; ++i) {
    FreeAndClear(&listing->EntryNames[i]);
  }
  // A name slot grown but not filled is null; FreeAndClear ignores it.
  FreeAndClear(&listing->EntryNames);
  FreeAndClear(&listing->IsDirectory);
  FreeAndClear(&listing->FileSizes);
  FreeAndClear(&listing->ModificationTimes);
  FreeAndClear(Listing);
}

}  // namespace vexo
