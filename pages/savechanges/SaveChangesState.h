// The save confirmation's and the last-modified popup's working state for one graphical
// session: the two pages, the change lines of the latest listing, the pending log that Ok
// writes, and the texts each popup's list was filled with.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

// Texts handed to a list node's block (pool blocks owned here), freed at the next fill and when
// the page goes.
struct ListTexts {
  CHAR16 **Items = nullptr;
  UINTN Count = 0;
};

struct SaveChangesState {
  StaticPage SavePage;
  StaticPage LastModifiedPage;
  // The change lines (pool blocks, at most kChangeLineChars characters each) in page order.
  std::vector<CHAR16 *> ChangeLines;
  // The pending log: NUL-terminated UTF-16 lines, the stamp first; EventLogSize counts every
  // byte with the terminators.
  CHAR16 *EventLogText = nullptr;
  UINTN EventLogSize = 0;
  BOOLEAN EventLogHasChanges = TRUE;
  ListTexts SaveList;
  ListTexts LogList;
};

}  // namespace vexo::pages
