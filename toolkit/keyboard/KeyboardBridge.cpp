/*
 * Runs the firmware's on-screen keyboard inside the toolkit's page. The keyboard gets substitute
 * drawing and pointer protocols, so those calls reach toolkit functions, and an overlay view in
 * the root's content stands for it on the page. The shared state in gToolkit.Keyboard holds the
 * protocol, the overlay and two flags that tell a keyboard shown for a field from one switched on
 * by the toggle. Showing and toggling open the bridge first and stop if that fails. Closing
 * forgets the keyboard, so the next open locates and starts it again.
 */
#include "toolkit/keyboard/KeyboardBridge.h"

#include <uefi/OnScreenKeyboard.h>

#include "engine/core/EngineGlobals.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/InputNeeds.h"
#include "toolkit/view/RootWidget.h"
#include "widgets/KeyboardOverlay.h"

namespace vexo::toolkit {
namespace {

KeyboardBridgeState &Bridge() { return gToolkit.Keyboard; }

template <class T>
T *Locate(const EFI_GUID &guid) {
  VOID *iface = nullptr;
  // Missing boot services and a failed lookup both end as null, which FillSubstitutes allows for.
  if (gBS == nullptr || EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&guid), nullptr, &iface))) return nullptr;
  return static_cast<T *>(iface);
}

VOID FillSubstitutes() {
  KeyboardBridgeState &bridge = Bridge();
  bridge.Gop = Locate<EFI_GRAPHICS_OUTPUT_PROTOCOL>(EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID);
  // The mode pointer is the real output's, so the keyboard reads the real screen mode while its
  // drawing calls go to the toolkit.
  bridge.DrawingSubstitute = {KeyboardQueryMode, KeyboardSetMode, KeyboardBlt,
                              bridge.Gop != nullptr ? bridge.Gop->Mode : nullptr};
  bridge.Pointer = Locate<BOARD_POINTER_PROTOCOL>(BOARD_POINTER_PROTOCOL_GUID);
  // The copy comes first, as it would overwrite the two replaced calls. Without a board pointer
  // the other members stay zero.
  bridge.PointerSubstitute = bridge.Pointer != nullptr ? *bridge.Pointer : BOARD_POINTER_PROTOCOL{};
  bridge.PointerSubstitute.GetPosition = KeyboardPointerPosition;
  bridge.PointerSubstitute.GetButtonState = KeyboardPointerButtons;
}

// Hide, stop and no drawing target; the keyboard is forgotten.
VOID CloseKeyboard() {
  KeyboardBridgeState &bridge = Bridge();
  ON_SCREEN_KEYBOARD_PROTOCOL *keyboard = bridge.Keyboard;
  if (keyboard == nullptr) return;
  // Each call may be absent from the protocol. The drawing target is taken away last, so the
  // keyboard still has one while it hides and stops.
  if (keyboard->Hide != nullptr) keyboard->Hide(keyboard);
  if (keyboard->Stop != nullptr) keyboard->Stop(keyboard);
  if (keyboard->SetDrawingTarget != nullptr) keyboard->SetDrawingTarget(keyboard, nullptr, 0);
  bridge.Keyboard = nullptr;
  SetKeyboardOverlayVisible(FALSE);
  bridge.ToggledOn = FALSE;
  bridge.ShownForField = FALSE;
}

EFI_STATUS StartKeyboard(ON_SCREEN_KEYBOARD_PROTOCOL *keyboard) {
  if (keyboard->SetPointerSource == nullptr || keyboard->SetDrawingTarget == nullptr || keyboard->Start == nullptr) {
    return EFI_UNSUPPORTED;
  }
  // Pointer and drawing target must be in place before Start. The first failure skips the rest and
  // is returned.
  EFI_STATUS status = keyboard->SetPointerSource(keyboard, &Bridge().PointerSubstitute);
  if (!EFI_ERROR(status)) status = keyboard->SetDrawingTarget(keyboard, &Bridge().DrawingSubstitute, 1);
  if (!EFI_ERROR(status)) status = keyboard->Start(keyboard);
  return status;
}

VOID MakeOverlay() {
  CRootWidget *root = GetRootWidget();
  CView *content = root != nullptr ? root->GetContentView() : nullptr;
  if (content == nullptr) return;
  // The overlay's view holds it; the creator's reference goes with this pointer.
  RefPtr<widgets::CKeyboardOverlay> overlay = widgets::CKeyboardOverlay::Make(content);
  if (!overlay || overlay->GetView() == nullptr) return;
  overlay->GetView()->SetVisible(FALSE);
  Bridge().Overlay = overlay.Get();
  // The cursor stays above the keyboard.
  if (CView *cursor = GetCursorView()) cursor->BringToFront();
}

BOOLEAN KeyboardShown() {
  // Read from the protocol each time, so a change the keyboard makes itself is seen too.
  ON_SCREEN_KEYBOARD_PROTOCOL *keyboard = Bridge().Keyboard;
  return keyboard != nullptr && keyboard->Shown;
}

// The keyboard's hide; the overlay goes behind the page, and out of sight once the keyboard
// says it is hidden.
VOID HideKeyboard() {
  KeyboardBridgeState &bridge = Bridge();
  // Callers must have made sure that a keyboard is held; it is not tested here.
  if (bridge.Keyboard->Hide != nullptr) bridge.Keyboard->Hide(bridge.Keyboard);
  if (bridge.OverlayView == nullptr) return;
  bridge.OverlayView->SendToBack();
  if (!bridge.Keyboard->Shown) SetKeyboardOverlayVisible(FALSE);
}

}  // namespace

EFI_STATUS OpenKeyboardBridge() {
  KeyboardBridgeState &bridge = Bridge();
  // A keyboard already held is not located or started a second time.
  if (bridge.Keyboard == nullptr) {
    if (gBS == nullptr) return EFI_NOT_READY;
    VOID *iface = nullptr;
    // Located here without the helper, so that the caller gets the firmware's own status.
    const EFI_STATUS status =
        gBS->LocateProtocol(const_cast<EFI_GUID *>(&ON_SCREEN_KEYBOARD_PROTOCOL_GUID), nullptr, &iface);
    if (EFI_ERROR(status)) return status;
    if (iface == nullptr) return EFI_NOT_FOUND;
    bridge.Keyboard = static_cast<ON_SCREEN_KEYBOARD_PROTOCOL *>(iface);
    FillSubstitutes();
    const EFI_STATUS started = StartKeyboard(bridge.Keyboard);
    if (EFI_ERROR(started)) {
      // The keyboard is already stored, which lets this undo a partial start and forget it; the
      // next open begins afresh.
      CloseKeyboard();
      return started;
    }
  }
  if (bridge.Overlay == nullptr) MakeOverlay();
  bridge.OverlayView = bridge.Overlay != nullptr ? bridge.Overlay->GetView() : nullptr;
  // A keyboard without an overlay view is of no use to the page, for example when there is no root
  // widget, so it is closed again.
  if (bridge.Overlay != nullptr && bridge.OverlayView != nullptr) return EFI_SUCCESS;
  CloseKeyboard();
  return EFI_NOT_FOUND;
}

VOID ShowKeyboardOverlay() {
  KeyboardBridgeState &bridge = Bridge();
  if (bridge.Overlay == nullptr || bridge.OverlayView == nullptr || bridge.Keyboard == nullptr) return;
  if (bridge.Keyboard->Show != nullptr) bridge.Keyboard->Show(bridge.Keyboard);
  SetKeyboardOverlayVisible(TRUE);
  widgets::UpdateKeyboardOverlay(bridge.Overlay, TRUE, nullptr, 0);
}

EFI_STATUS ShowOnScreenKeyboard(UINT32 Mode) {
  const EFI_STATUS status = OpenKeyboardBridge();
  if (EFI_ERROR(status)) return status;
  KeyboardBridgeState &bridge = Bridge();
  ON_SCREEN_KEYBOARD_PROTOCOL *keyboard = bridge.Keyboard;
  if (keyboard->SetMode != nullptr) {
    // Any mode other than 1, 2 or 3 leaves the keyboard's mode as it was.
    if (Mode == 1) keyboard->SetMode(keyboard, ON_SCREEN_KEYBOARD_MODE_DIGITS);
    if (Mode == 2 || Mode == 3) keyboard->SetMode(keyboard, ON_SCREEN_KEYBOARD_MODE_TEXT);
  }
  // A keyboard switched on by the toggle is only raised. With ShownForField off, a later
  // HideOnScreenKeyboard leaves it up.
  if (bridge.ToggledOn) {
    bridge.OverlayView->BringToFront();
    bridge.ShownForField = FALSE;
    return EFI_SUCCESS;
  }
  if (!KeyboardShown()) {
    ShowKeyboardOverlay();
    bridge.OverlayView->BringToFront();
  }
  // Set even if the keyboard was already up, so that the next HideOnScreenKeyboard takes it down.
  bridge.ShownForField = TRUE;
  return EFI_SUCCESS;
}

EFI_STATUS HideOnScreenKeyboard() {
  KeyboardBridgeState &bridge = Bridge();
  // Only a keyboard shown for a field is hidden. The mode goes off either way, and having nothing
  // to hide is still a success.
  if (bridge.ShownForField && bridge.Keyboard != nullptr) {
    HideKeyboard();
    bridge.ShownForField = FALSE;
  }
  if (bridge.Keyboard != nullptr && bridge.Keyboard->SetMode != nullptr) {
    bridge.Keyboard->SetMode(bridge.Keyboard, ON_SCREEN_KEYBOARD_MODE_OFF);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ToggleOnScreenKeyboard() {
  const EFI_STATUS status = OpenKeyboardBridge();
  if (EFI_ERROR(status)) return status;
  KeyboardBridgeState &bridge = Bridge();
  // Goes by the keyboard's own state, not by ToggledOn: if it is up for a field, the first toggle
  // hides it.
  if (!KeyboardShown()) {
    ShowKeyboardOverlay();
    bridge.OverlayView->BringToFront();
    bridge.ToggledOn = TRUE;
  } else {
    HideKeyboard();
    bridge.ToggledOn = FALSE;
  }
  return EFI_SUCCESS;
}

VOID CloseKeyboardBridge() { CloseKeyboard(); }

VOID SetKeyboardOverlayVisible(BOOLEAN On) {
  CView *view = Bridge().OverlayView;
  // Nothing to change, so a repeated hide does not mark the area again.
  if (view == nullptr || view->IsVisible() == On) return;
  // A view that goes out of sight draws nothing more: the area it covered is marked here.
  if (!On) view->InvalidateRect();
  view->SetVisible(On);
}

BOOLEAN GetKeyboardArea(INT32 *Left, INT32 *Top, UINT32 *Width, UINT32 *Height) {
  ON_SCREEN_KEYBOARD_PROTOCOL *keyboard = Bridge().Keyboard;
  if (keyboard == nullptr || keyboard->GetPosition == nullptr || keyboard->GetSize == nullptr) return FALSE;
  // This call takes the vertical position before the horizontal one. If the size then fails, Top
  // and Left may already be written, so the outputs count only on TRUE.
  if (EFI_ERROR(keyboard->GetPosition(keyboard, 0, Top, Left))) return FALSE;
  return EFI_ERROR(keyboard->GetSize(keyboard, Width, Height)) ? FALSE : TRUE;
}

BOOLEAN IsPointInKeyboard(INT32 X, INT32 Y) {
  if (!KeyboardShown()) return FALSE;
  INT32 left = 0, top = 0;
  UINT32 width = 0, height = 0;
  if (!GetKeyboardArea(&left, &top, &width, &height)) return FALSE;
  // In 64 bits, adding a 32-bit unsigned width to the left edge cannot overflow.
  const INT64 x = X, y = Y;
  // The edges themselves are outside: a keyboard at 100 with a width of 50 takes x from 101 to
  // 149.
  if (!(left < x && x < (INT64)left + width && top < y && y < (INT64)top + height)) return FALSE;
  // During a drag of the overlay no point counts as on the keyboard.
  return Bridge().Overlay == nullptr || !Bridge().Overlay->IsDragging();
}

BOOLEAN IsPointerOnKeyboardOverlay(INT32 X, INT32 Y, const CView *Hit) {
  const CView *overlay = Bridge().OverlayView;
  if (overlay == nullptr || !overlay->IsVisible()) return FALSE;
  // A hit on the overlay or on a view inside it counts even outside the keyboard's own area; for
  // other hits, or none, that area decides.
  for (const CView *view = Hit; view != nullptr; view = view->GetParent()) {
    if (view == overlay) return TRUE;
  }
  return IsPointInKeyboard(X, Y);
}

}  // namespace vexo::toolkit
