/*
 * Finds and configures the board pointer protocol, then turns its readings into PointerState
 * values. StartPointerDevice runs first and leaves the device in gToolkit, which owns it, and in
 * the GUI manager, which the pointer poll reads it from. After that PointerStateToEvent compares
 * each reading with the last one kept in the device, so an unchanged pointer produces no event.
 */
#include "toolkit/input/PointerDevice.h"

#include "engine/core/EngineGlobals.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/InputNeeds.h"
#include "toolkit/input/InputPolling.h"
#include "toolkit/loop/GuiManager.h"

#include <new>

namespace vexo::toolkit {
namespace {

// The configuration the session gives the pointer (routines 0x40 and 0x80).
constexpr UINTN kPointerAcceleration = 3;
constexpr UINTN kPointerCursorMode = 2;

}  // namespace

CPointerDevice *CPointerDevice::Make(BOARD_POINTER_PROTOCOL *pointer, INT32 screenWidth, INT32 screenHeight) {
  auto *device = new (std::nothrow) CPointerDevice(pointer, screenWidth, screenHeight);
  if (device != nullptr && pointer != nullptr && pointer->Update != nullptr) pointer->Update(pointer);
  return device;
}

EFI_STATUS CPointerDevice::PointerStateToEvent(PointerState *state) {
  if (pointer_ == nullptr) return kNoPointerProtocol;
  if (state == nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = pointer_->Update(pointer_);
  if (EFI_ERROR(status)) return status;
  INT32 x = 0, y = 0, z = 0;
  status = pointer_->GetPosition(pointer_, &x, &y, &z);
  if (EFI_ERROR(status)) return status;
  // Over the on-screen keyboard the views get the position with every button up, so a button held
  // while entering it reads as released. This returns before the comparison below and therefore
  // succeeds even when nothing changed.
  if (IsPointerOverKeyboard(x, y)) {
    *state = {x, y, FALSE, FALSE, FALSE, FALSE, FALSE};
    lastX_ = x;
    lastY_ = y;
    lastCode_ = BOARD_POINTER_NO_BUTTON;
    return EFI_SUCCESS;
  }
  INT32 code = BOARD_POINTER_NO_BUTTON;
  status = pointer_->GetButtonState(pointer_, &code);
  if (EFI_ERROR(status)) return status;
  if (x == lastX_ && y == lastY_ && code == lastCode_) return EFI_NOT_READY;
  // A routine that failed has returned by now, so the next good reading is still compared with the
  // last one that was delivered.
  lastX_ = x;
  lastY_ = y;
  lastCode_ = code;
  *state = {x,
            y,
            code == BOARD_POINTER_PRIMARY,
            code == BOARD_POINTER_SECONDARY,
            code == BOARD_POINTER_THIRD,
            code == BOARD_POINTER_WHEEL_UP,
            code == BOARD_POINTER_WHEEL_DOWN};
  return EFI_SUCCESS;
}

EFI_STATUS StartPointerDevice(CGuiManager *Manager, UINT32 ScreenWidth, UINT32 ScreenHeight) {
  if (Manager == nullptr || gBS == nullptr) return EFI_INVALID_PARAMETER;
  VOID *iface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(const_cast<EFI_GUID *>(&BOARD_POINTER_PROTOCOL_GUID), nullptr, &iface);
  if (EFI_ERROR(status) || iface == nullptr) return EFI_NOT_FOUND;
  auto *pointer = static_cast<BOARD_POINTER_PROTOCOL *>(iface);
  // Any step that fails from here on returns before a device is made, which leaves an earlier
  // device in place.
  status = pointer->SetRange(pointer, 0, 0, (INT32)ScreenWidth, (INT32)ScreenHeight);
  if (EFI_ERROR(status)) return status;
  status = pointer->SetAcceleration(pointer, kPointerAcceleration);
  if (EFI_ERROR(status)) return status;
  status = pointer->SetCursorMode(pointer, kPointerCursorMode);
  if (EFI_ERROR(status)) return status;
  CPointerDevice *device = CPointerDevice::Make(pointer, (INT32)ScreenWidth, (INT32)ScreenHeight);
  if (device == nullptr) return EFI_OUT_OF_RESOURCES;
  // The reset destroys an earlier device, so the manager's pointer must be replaced right after
  // it.
  gToolkit.PointerDevice.reset(device);
  Manager->PointerDevice = device;
  return EFI_SUCCESS;
}

// A missing device, protocol or routine counts as not busy.
BOOLEAN IsPointerBusy(CPointerDevice *Device) {
  BOARD_POINTER_PROTOCOL *pointer = Device != nullptr ? Device->GetInterface() : nullptr;
  return pointer != nullptr && pointer->IsBusy != nullptr ? pointer->IsBusy(Device) : FALSE;
}

VOID RunPointerPerPass(CPointerDevice *Device) {
  BOARD_POINTER_PROTOCOL *pointer = Device != nullptr ? Device->GetInterface() : nullptr;
  if (pointer != nullptr && pointer->Tick != nullptr) pointer->Tick(Device);
}

}  // namespace vexo::toolkit
