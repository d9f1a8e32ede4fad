#include "pages/savechanges/EventLog.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "pages/PagesState.h"
#include "pages/savechanges/ChangeLines.h"
#include "pages/savechanges/ListTexts.h"

namespace vexo::pages {

EFI_STATUS WritePendingLog() {
  SaveChangesState &state = gPages.SaveChanges;
  if (state.EventLogSize == 0 || state.EventLogText == nullptr || !state.EventLogHasChanges) return EFI_NOT_STARTED;
  const EFI_STATUS status =
      gRT->SetVariable(const_cast<CHAR16 *>(kEventLogName), const_cast<EFI_GUID *>(&kEventLogGuid),
                       kEventLogAttributes, state.EventLogSize, state.EventLogText);
  FreePendingLog();
  return status;
}

EFI_STATUS ReadEventLogLines(ListTexts *Lines) {
  if (Lines == nullptr) return EFI_INVALID_PARAMETER;
  UINTN size = 0;
  auto *bytes = static_cast<UINT8 *>(ReadVariableAlloc(kEventLogName, &kEventLogGuid, nullptr, &size));
  if (bytes == nullptr || size < sizeof(CHAR16)) {
    FreeAndClear(&bytes);
    return EFI_NOT_FOUND;
  }
  // Each string is copied into a terminated buffer of at most the characters left, so a last
  // string without its terminator (or an odd last byte) is read no further than the size.
  const UINTN chars = size / sizeof(CHAR16);
  auto *line = static_cast<CHAR16 *>(AllocateZeroPool((chars + 1) * sizeof(CHAR16)));
  EFI_STATUS status = line != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  // The list's count is 16-bit: lines past 65535 are not listed.
  for (UINTN at = 0; at < chars && Lines->Count < 0xFFFF && !EFI_ERROR(status);) {
    UINTN length = 0;
    for (; at + length < chars; ++length) {
      CHAR16 c;
      std::memcpy(&c, bytes + (at + length) * sizeof(CHAR16), sizeof(c));
      if (c == 0) break;
      line[length] = c;
    }
    line[length] = 0;
    status = AppendListText(Lines, line);
    at += length + 1;
  }
  FreeAndClear(&line);
  FreeAndClear(&bytes);
  return status;
}

}  // namespace vexo::pages
