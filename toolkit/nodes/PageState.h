// The node widgets' module state: the engine page shown and its focus, the page nodes, the
// last root ShowPage showed, the shared page timer and the on-screen keyboard flag, and the page
// and focus that dialogs return to.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

namespace vexo::toolkit {

struct LayoutNode;
struct NodeDescriptor;

struct PageState {
  LayoutNode *EnginePageNode = nullptr;  // the current engine page node
  UINT16 EnginePageId = 0;
  UINT16 EnginePageIndex = 0;
  NodeDescriptor *FocusedDescriptor = nullptr;
  std::vector<LayoutNode *> PageNodes;     // the engine page nodes, in page order
  std::vector<LayoutNode *> SkippedPages;  // page nodes being removed
  LayoutNode *ShownRoot = nullptr;         // the last root ShowPage showed
  NodeDescriptor *ShownDescriptor = nullptr;
  BOOLEAN Switched = FALSE;     // ShowPage is switching pages
  UINT32 PageTimer = 0xFFFFFFFF;  // the shared view timer's id (all ones: none)
  BOOLEAN PageTimerTaken = FALSE;
  BOOLEAN KeyboardFlag = FALSE;       // the on-screen keyboard was hidden for a dialog page
  BOOLEAN WidgetTreeChanged = FALSE;  // a tree was rebuilt: the next ShowPage switches
  BOOLEAN RefreshAllRequested = FALSE;  // the item events ask every page to refresh
  EFI_TIME EditedTime{};  // the date dialog's edited time
  // The advanced frame's root, the focus its page handlers remember, and the request of an
  // item for the main loop's pass to show it.
  LayoutNode *FrameRoot = nullptr;
  NodeDescriptor *RememberedFocus = nullptr;
  BOOLEAN PageRequested = FALSE;
  LayoutNode *CurrentPage = nullptr;  // the page and focus dialogs return to
  NodeDescriptor *CurrentFocus = nullptr;
  // Set by the modal runners while a dialog runs (each saves and restores it).
  BOOLEAN ModalDialogRunning = FALSE;
  // The platform-language code the item events last saw (empty: no language chosen yet).
  CHAR8 LanguageCode[20] = {};
};

}  // namespace vexo::toolkit
