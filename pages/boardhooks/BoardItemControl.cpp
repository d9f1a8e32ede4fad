#include "pages/boardhooks/BoardItemControl.h"

#include "engine/core/EngineGlobals.h"

namespace vexo {

bool ReadBoardItemByte(UINTN Offset, UINT8 *Value) {
  UINT8 bytes[kBoardItemControlSize] = {};
  UINTN size = sizeof(bytes);
  if (Value == nullptr || EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(kBoardItemControlName),
                                                     const_cast<EFI_GUID *>(&kBoardItemControlGuid), nullptr, &size,
                                                     bytes)) ||
      size <= Offset) {
    return false;
  }
  *Value = bytes[Offset];
  return true;
}

bool BoardKeepsSetupPrompt() {
  UINT8 keep = 0;
  return !ReadBoardItemByte(kBoardItemKeepSetupPrompt, &keep) || keep != 0;
}

}  // namespace vexo
