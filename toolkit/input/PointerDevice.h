// The pointer device: the board pointer protocol read as a position and one button code, and
// turned into the GUI manager's pointer state. Its object is what the protocol's busy query
// and per-pass routine receive: its interface pointer follows the operation table.
#pragma once

#include <uefi/BoardPointer.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct CGuiManager;
struct PointerState;

// PointerStateToEvent without a protocol.
inline constexpr EFI_STATUS kNoPointerProtocol = static_cast<EFI_STATUS>(-1);

class CPointerDevice {
 public:
  // Calls the protocol's update routine once. Null without memory.
  static CPointerDevice *Make(BOARD_POINTER_PROTOCOL *pointer, INT32 screenWidth, INT32 screenHeight);
  virtual ~CPointerDevice() = default;
  CPointerDevice(const CPointerDevice &) = delete;
  CPointerDevice &operator=(const CPointerDevice &) = delete;

  // EFI_SUCCESS with a new state; EFI_NOT_READY when position and button code are unchanged;
  // kNoPointerProtocol without a protocol; a routine's error as it came.
  virtual EFI_STATUS PointerStateToEvent(PointerState *state);

  BOARD_POINTER_PROTOCOL *GetInterface() const { return pointer_; }

 private:
  CPointerDevice(BOARD_POINTER_PROTOCOL *pointer, INT32 screenWidth, INT32 screenHeight)
      : pointer_(pointer), width_(screenWidth), height_(screenHeight) {}

  BOARD_POINTER_PROTOCOL *pointer_;
  INT32 lastCode_ = 0;
  INT32 lastX_ = 0;
  INT32 lastY_ = 0;
  INT32 width_;
  INT32 height_;
};

// The session's set-up of the pointer: locates the board pointer protocol, sets its range to
// the screen, configures it, and keeps a new pointer device in the GUI manager (replacing an
// earlier one). EFI_NOT_FOUND without the protocol.
EFI_STATUS StartPointerDevice(CGuiManager *Manager, UINT32 ScreenWidth, UINT32 ScreenHeight);
// The protocol's busy query, asked with the device.
BOOLEAN IsPointerBusy(CPointerDevice *Device);

}  // namespace vexo::toolkit
