// The graphical session's globals: whether a session runs, the engine preparation of this
// session, the board-item bytes, what setup entry kept of the language and the working copy,
// the resident page slots, the black backdrop page, the post manager whose routines the
// session replaced, and the reset request of Save & Exit.
#pragma once

#include <uefi/Uefi.h>

#include "boot/flow/PostManagerProtocol.h"
#include "engine/cache/VariableCache.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

// The resident pages in the order the session builds them.
enum class ResidentPage : UINTN { Start, MessageBox, Boot, Password, BbsMenu, PopupList, Progress, Count };
inline constexpr UINTN kResidentPageSlots = static_cast<UINTN>(ResidentPage::Count);

struct SessionState {
  BOOLEAN Running = FALSE;         // from the screen's set-up to the end of the main loop
  BOOLEAN EnginePrepared = FALSE;  // StartGraphicalSetup prepared the engine this session
  // "SIBoardItemControl" as last read: byte 9 for the update pages, byte 1 the board-item flag
  // of the frame, the dashboard and F8.
  UINT8 BoardItemControlByte = 0;
  UINT8 BoardItemFlag = 0;
  // The first 20 bytes of the platform language code at the first setup entry (empty: none).
  CHAR16 EntryLanguageCode[10] = {};
  // A private copy of each variable's working copy, made at the first setup entry of the
  // driver's lifetime and never rebuilt.
  VariableCacheEntry *EntryValueCopy = nullptr;
  UINTN EntryValueCount = 0;
  LayoutNode *ResidentPages[kResidentPageSlots] = {};
  // The full-screen black page shown while the engine prepares and under the boot menu.
  LayoutNode BackdropNode{};
  NodeDescriptor BackdropDescriptor{};
  // Save & Exit asks for the reset at the session's end.
  BOOLEAN ResetRequested = FALSE;
  PostManagerProtocol *ReplacedPostManager = nullptr;
};

}  // namespace vexo::toolkit
