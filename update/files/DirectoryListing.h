// One directory of a volume path, filtered by two name texts (the two cases of an extension).
#pragma once

#include <uefi/Uefi.h>

#include "update/files/UsbVolumeList.h"

namespace vexo {

struct DirectoryListing {
  UINT64 EntryCount;
  CHAR16 **EntryNames;           // as the file system gives them
  UINT8 *IsDirectory;            // 1 directory, 0 file
  UINT64 *FileSizes;             // files only; 0 for directories
  EFI_TIME *ModificationTimes;
};

// The entries of Folder in file-system order: directories (".." kept, "." skipped) and the
// files whose name contains FilterA or FilterB (case-sensitive). nullptr when there is no
// volume, the folder cannot be opened or the listing cannot be allocated; a read error ends
// the listing with what was gathered.
DirectoryListing *ListDirectory(const UsbVolumeList *List, const CHAR16 *Folder, const CHAR16 *FilterA,
                                const CHAR16 *FilterB);
// Frees a listing, its arrays and names, and clears the pointer.
VOID FreeDirectoryListing(DirectoryListing **Listing);

}  // namespace vexo
