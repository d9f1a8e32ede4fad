// The change list of the save confirmation: every setting of the compared form sets whose
// value differs from what it was when setup was entered, one line each
// "prompt [old]->[new]", and the pending log built from those lines.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

// A change line holds at most 99 characters and its terminator; longer lines are cut.
inline constexpr UINTN kChangeLineChars = 100;
// The only line of a listing (and of the pending log) when nothing changed.
inline constexpr const CHAR16 *kNoChangesText = u"You have not made any changes to the BIOS settings.";

// Appends the lines of the settings that changed to gPages.SaveChanges.ChangeLines, then
// rebuilds the pending log: the clock's stamp and every line when there is one, else the
// no-changes text. EFI_OUT_OF_RESOURCES when a line or the log could not be kept (the log then
// holds nothing and claims no change).
EFI_STATUS RecordLastModified();
// True when an equal line already stands in the change lines.
BOOLEAN IsDuplicateChangeLine(const CHAR16 *Line);
// Frees every change line and empties the list.
VOID FreeChangeLines();
// Frees the pending log.
VOID FreePendingLog();

}  // namespace vexo::pages
