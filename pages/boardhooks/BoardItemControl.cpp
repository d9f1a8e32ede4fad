/*
 * Reads the board's variable into a fixed 29-byte buffer and tests one byte; a failed read, a
 * longer variable included, or fewer than 8 bytes counts as keep.
 */
#include "pages/boardhooks/BoardItemControl.h"

#include "engine/core/EngineGlobals.h"

namespace vexo {

bool BoardKeepsSetupPrompt() {
  UINT8 bytes[kBoardItemControlSize] = {};
  UINTN size = sizeof(bytes);
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(kBoardItemControlName),
                                 const_cast<EFI_GUID *>(&kBoardItemControlGuid), nullptr, &size, bytes)) ||
      size <= kBoardItemKeepSetupPrompt) {
    return true;
  }
  return bytes[kBoardItemKeepSetupPrompt] != 0;
}

}  // namespace vexo
