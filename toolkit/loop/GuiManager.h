// The GUI manager: the input protocols, the current key record and pointer state, the key and
// pointer listener tables, twenty periodic timers and ten event subscriptions. One exists per
// driver, made on first use by GetGuiManager.
#pragma once

#include <uefi/KeyCode.h>
#include <uefi/SimpleText.h>
#include <uefi/Uefi.h>

#include "toolkit/loop/GuiListeners.h"

namespace vexo::toolkit {

class CPointerDevice;

// GuiEvent ids.
inline constexpr UINT32 kGuiEventRender = 1;
inline constexpr UINT32 kGuiEventComposite = 2;
inline constexpr UINT32 kGuiEventAnimation = 3;

inline constexpr UINTN kKeyListenerCount = 5;
inline constexpr UINTN kPointerListenerCount = 5;
inline constexpr UINTN kGuiTimerCount = 20;
inline constexpr UINTN kGuiSubscriptionCount = 10;

struct GuiTimerEntry {
  CGuiTimerObject *Object;  // null: free
  INT32 PeriodMs;
  UINT64 LastMs;            // time of the last firing
};

struct GuiSubscription {
  CGuiEventSubscriber *Object;  // null: free
  UINT32 Event;
  UINT32 Parameter;
};

// What the pointer device last read.
struct PointerState {
  INT32 X;
  INT32 Y;
  BOOLEAN PrimaryHeld;
  BOOLEAN SecondaryHeld;
  BOOLEAN ThirdState;
  BOOLEAN WheelUp;
  BOOLEAN WheelDown;
};

struct CGuiManager {
  BOOLEAN QuitFlag = FALSE;       // ends the main loop after the pass in which it is set
  BOOLEAN ModalQuitFlag = FALSE;  // ends the modal loop likewise
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *TextInputEx = nullptr;  // only without the key-code protocol
  KeyCodeProtocol *KeyCode = nullptr;
  EFI_KEY_DATA RawKey{};
  KeyRecord Key{};
  BOOLEAN RenderRequest = FALSE;
  BOOLEAN CompositeRequest = FALSE;
  BOOLEAN AnimationRequest = FALSE;
  INT32 PointerX = 0;
  INT32 PointerY = 0;
  BOOLEAN PrimaryHeld = FALSE;
  BOOLEAN ThirdHeld = FALSE;
  BOOLEAN SecondaryHeld = FALSE;
  // The pointer dispatcher's press point, which decides whether a release is a click.
  INT32 PressX = 0;
  INT32 PressY = 0;
  // Entry 0: the focus manager; the others belong to their objects (never owned here).
  CKeyListener *KeyListeners[kKeyListenerCount] = {};
  // Entry 0: the pointer dispatcher; 1-4: drag controllers for the time of a drag.
  CPointerListener *PointerListeners[kPointerListenerCount] = {};
  GuiTimerEntry Timers[kGuiTimerCount] = {};
  GuiSubscription Subscriptions[kGuiSubscriptionCount] = {};
  PointerState Pointer{};
  CPointerDevice *PointerDevice = nullptr;
};

// Made on first use: the key-code protocol of the console-input handle, else its Simple Text
// Input Ex. Null when memory runs out.
CGuiManager *GetGuiManager();

// The subscription index 0-9, or -1 when all ten are taken.
INT32 SubscribeGuiEvent(CGuiManager *Manager, CGuiEventSubscriber *Object, UINT32 Event, UINT32 Parameter);
// Every subscription of the event, in table order.
VOID RaiseGuiEvent(CGuiManager *Manager, UINT32 Event);
// The first free timer entry with the period, last firing now; -1 when all twenty are taken.
INT32 AddGuiTimer(CGuiManager *Manager, CGuiTimerObject *Object, INT32 PeriodMs);
// The free entry's index, or -1.
INT32 AddKeyListener(CGuiManager *Manager, CKeyListener *Listener);
INT32 AddPointerListener(CGuiManager *Manager, CPointerListener *Listener);

VOID SetFocusChainInListeners(CGuiManager *Manager, CView *View, BOOLEAN Enabled);
VOID FocusFirstInListeners(CGuiManager *Manager);
VOID ClearFocusChainInListeners(CGuiManager *Manager);
VOID FocusViewInListeners(CGuiManager *Manager, CView *View);
VOID ResetHoverInListeners(CGuiManager *Manager);
// Ends any press in progress: every pointer listener gets a release 100 px from the press
// point (so no click results) and listeners 1-4 leave the table.
VOID ResetPointerButtons(CGuiManager *Manager);

// Calls each due timer once per elapsed period (missed periods caught up, the phase kept).
VOID RunGuiTimers(CGuiManager *Manager);

}  // namespace vexo::toolkit
