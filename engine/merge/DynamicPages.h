// Pages of package lists that come and go while setup runs: added, dropped (until the clean-up
// of the next pass) and re-parsed.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "engine/forms/FormsState.h"

namespace vexo {

// Index of the record of a package list (the root record excluded), or -1.
INTN FindRecordIndex(UINT64 Handle);

// A new record for the package list (its form package read when none is given), parsed into
// the run-time tables; "DynamicPageCount" grows when the parse succeeds.
EFI_STATUS AddDynamicPages(UINT64 Handle, std::vector<UINT8> FormPackage);

// A known record whose forms package was replaced: re-parsed from the new package.
EFI_STATUS ReparseChangedPackageList(UINTN RecordIndex, std::vector<UINT8> FormPackage);

// Marks the pages of the package list dropped (handle 0xFFFF, no pointers into its forms) and
// releases its form package. Dropped pages are invisible to lookups.
EFI_STATUS RemoveDynamicPages(UINT64 Handle);

// Clean-up: dropped pages become free slots (handle 0). EFI_UNSUPPORTED without run-time tables.
EFI_STATUS DropDeadPages();

// Parses the record into the builders and joins the tables again.
EFI_STATUS ReparseFormSet(HiiHandleRecord &Record);

// Copies the joined tables back into the builders so that the parser can append to them.
VOID SplitJoinedTables();

}  // namespace vexo
