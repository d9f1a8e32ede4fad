// The page tick (event 23) that drives live values and the readouts, and the default handling
// of the keys a widget did not use: a password control's characters go to its dialog, the
// static items' notifications, and the hot keys (F12, the screen capture, even in a dialog).
#include <uefi/SimpleText.h>

#include <cstring>

#include "toolkit/ToolkitState.h"
#include "toolkit/input/GuiHotKeys.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/RowRefresh.h"

namespace vexo::toolkit {
namespace {

constexpr UINT32 kLiveRefreshOff = 3001;
constexpr UINT32 kLiveRefreshOn = 3002;
constexpr UINT32 kFramePageItem = 65556;
constexpr UINT32 kInfoLineItem = 65561;
constexpr UINT32 kDashboardItem = 65562;
constexpr UINT32 kNotifyKeyItems[] = {65564, 266246, 266247};
// The search page's root and panels: their routine answers Escape (event 13) only, never the
// page tick.
constexpr UINT32 kEscapeOnlyFirst = 0x1004C, kEscapeOnlyLast = 0x1004D;
constexpr UINT32 kBackspaceEvent = 12;
constexpr CHAR16 kIgnoredCharacter = 0x2000;

VOID TickFramePage() {
  PageState &pages = gToolkit.Pages;
  if (!gToolkit.LiveRefreshEnabled || pages.EnginePageNode == nullptr) return;
  BOOLEAN changed = FALSE;
  RefreshLiveValues(FindFirstRowNode(pages.EnginePageNode), &changed);
  if (changed) RefreshNodeTree(pages.EnginePageNode);
}

BOOLEAN IsNotifyKeyItem(UINT32 SubKind) {
  for (UINT32 role : kNotifyKeyItems) {
    if (role == SubKind) return TRUE;
  }
  return FALSE;
}

// TRUE when the key went to the password dialog.
BOOLEAN PasswordKey(NodeDescriptor *Descriptor, UINT32 Event, VOID *Detail) {
  CHAR16 character = 0;
  if (Detail != nullptr) std::memcpy(&character, Detail, sizeof(character));
  if (Event == kBackspaceEvent) {
    PasswordDialogKey(ResidentPageRoot(1), Descriptor, (CHAR16)kBackspaceEvent);
    return TRUE;
  }
  if (character >= 0x20 && character <= 0x7E) {
    PasswordDialogKey(ResidentPageRoot(1), Descriptor, character);
    return TRUE;
  }
  // Any other character is nothing the dialog takes.
  if (Detail != nullptr) std::memcpy(Detail, &kIgnoredCharacter, sizeof(kIgnoredCharacter));
  return FALSE;
}

}  // namespace

VOID OnPageTick(NodeDescriptor *Descriptor, VOID *Detail) {
  UINT32 code = 0;
  if (Detail != nullptr) std::memcpy(&code, Detail, sizeof(code));
  if (code == kLiveRefreshOff || code == kLiveRefreshOn) {
    gToolkit.LiveRefreshEnabled = code == kLiveRefreshOn;
    return;
  }
  if (!HasDescriptor(Descriptor) || Descriptor->Kind != kDescriptorStaticItem) return;
  const UINT32 role = Descriptor->SubKind;
  if (IsAdvancedFrameCurrent()) {
    if (role == kFramePageItem) TickFramePage();
    if (role == kInfoLineItem) OnInfoLineTick();
    return;
  }
  if (role == kInfoLineItem || role == kDashboardItem) {
    OnDashboardTick(Descriptor);
    return;
  }
  if (role >= kEscapeOnlyFirst && role <= kEscapeOnlyLast) return;
  RunStaticRoutine(Descriptor, StaticRoutine::Notify, Detail);
}

VOID DefaultItemHandling(NodeDescriptor *Descriptor, UINT32 Event, VOID *Detail) {
  if (SetupControl *control = EngineControlOf(Descriptor);
      control != nullptr && control->ControlType == (UINT16)ControlType::Password) {
    if (PasswordKey(Descriptor, Event, Detail)) return;
  } else if (HasDescriptor(Descriptor) && Descriptor->Kind == kDescriptorStaticItem &&
             IsNotifyKeyItem(Descriptor->SubKind)) {
    RunStaticRoutine(Descriptor, StaticRoutine::Notify, Detail);
    return;
  }
  CGuiManager *manager = GetGuiManager();
  if (manager == nullptr) return;
  const KeyRecord &key = manager->Key;
  if (key.ScanCode == SCAN_F12 || !gToolkit.Pages.ModalDialogRunning) RunEngineHotKey(&key);
}

}  // namespace vexo::toolkit
