// The pointer device over a scripted board pointer: one flag per button code, nothing new
// when position and code repeat, errors passed on, and the device object the busy query and
// per-pass routine receive.
#include <gtest/gtest.h>

#include <memory>

#include "toolkit/input/InputPolling.h"
#include "toolkit/input/PointerDevice.h"
#include "toolkit/loop/GuiManager.h"

using namespace vexo;
using namespace vexo::toolkit;

namespace {

// A board pointer that reports what the test sets.
struct ScriptedPointer {
  BOARD_POINTER_PROTOCOL protocol{};  // first: the routines get a pointer to it
  INT32 x = 0, y = 0, code = 0;
  int updates = 0;
  EFI_STATUS positionStatus = EFI_SUCCESS;
  VOID *busyDevice = nullptr;
  VOID *tickDevice = nullptr;

  ScriptedPointer() {
    protocol.Update = Update;
    protocol.GetPosition = GetPosition;
    protocol.GetButtonState = GetButtonState;
    protocol.IsBusy = IsBusy;
    protocol.Tick = Tick;
  }
  static EFI_STATUS EFIAPI Update(BOARD_POINTER_PROTOCOL *p) {
    ++From(p)->updates;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetPosition(BOARD_POINTER_PROTOCOL *p, INT32 *x, INT32 *y, INT32 *z) {
    *x = From(p)->x;
    *y = From(p)->y;
    *z = 0;
    return From(p)->positionStatus;
  }
  static EFI_STATUS EFIAPI GetButtonState(BOARD_POINTER_PROTOCOL *p, INT32 *code) {
    *code = From(p)->code;
    return EFI_SUCCESS;
  }
  // The device's interface pointer follows its operation table.
  static BOOLEAN EFIAPI IsBusy(VOID *device) {
    From(static_cast<BOARD_POINTER_PROTOCOL **>(device)[1])->busyDevice = device;
    return TRUE;
  }
  static EFI_STATUS EFIAPI Tick(VOID *device) {
    From(static_cast<BOARD_POINTER_PROTOCOL **>(device)[1])->tickDevice = device;
    return EFI_SUCCESS;
  }
  static ScriptedPointer *From(BOARD_POINTER_PROTOCOL *p) { return reinterpret_cast<ScriptedPointer *>(p); }
};

std::string Flags(const PointerState &s) {
  std::string f;
  if (s.PrimaryHeld) f += "P";
  if (s.SecondaryHeld) f += "S";
  if (s.ThirdState) f += "T";
  if (s.WheelUp) f += "U";
  if (s.WheelDown) f += "D";
  return f;
}

TEST(PointerDevice, EachButtonCodeSetsExactlyOneFlag) {
  ScriptedPointer pointer;
  std::unique_ptr<CPointerDevice> device(CPointerDevice::Make(&pointer.protocol, 1024, 768));
  ASSERT_TRUE(device);
  EXPECT_EQ(pointer.updates, 1);  // once at creation
  struct Case {
    INT32 code;
    const char *flags;
  };
  const Case cases[] = {{6, "P"}, {1, "S"}, {4, "T"}, {7, "U"}, {10, "D"}, {-1, ""}, {0, ""}, {2, ""}, {6, "P"}};
  INT32 x = 10;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    pointer.code = c.code;
    pointer.x = x++;
    PointerState state{};
    ASSERT_EQ(device->PointerStateToEvent(&state), EFI_SUCCESS);
    EXPECT_EQ(Flags(state), c.flags);
    EXPECT_EQ(state.X, pointer.x);
  }
}

TEST(PointerDevice, NothingNewWhenPositionAndCodeRepeat) {
  ScriptedPointer pointer;
  std::unique_ptr<CPointerDevice> device(CPointerDevice::Make(&pointer.protocol, 1024, 768));
  PointerState state{};
  // The device starts remembering (0, 0) with no button.
  EXPECT_EQ(device->PointerStateToEvent(&state), EFI_NOT_READY);
  pointer.x = 5;
  EXPECT_EQ(device->PointerStateToEvent(&state), EFI_SUCCESS);
  EXPECT_EQ(device->PointerStateToEvent(&state), EFI_NOT_READY);
  pointer.code = 6;
  EXPECT_EQ(device->PointerStateToEvent(&state), EFI_SUCCESS);
  pointer.y = 9;
  EXPECT_EQ(device->PointerStateToEvent(&state), EFI_SUCCESS);
  EXPECT_EQ(Flags(state), "P");
  EXPECT_EQ(state.Y, 9);
  EXPECT_EQ(device->PointerStateToEvent(&state), EFI_NOT_READY);
  EXPECT_EQ(pointer.updates, 1 + 6);  // every reading updates first

  pointer.x = 77;
  pointer.positionStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ(device->PointerStateToEvent(&state), EFI_DEVICE_ERROR);
  EXPECT_EQ(state.Y, 9);  // the state stays as it was

  std::unique_ptr<CPointerDevice> none(CPointerDevice::Make(nullptr, 1024, 768));
  EXPECT_EQ(none->PointerStateToEvent(&state), kNoPointerProtocol);
}

TEST(PointerDevice, BusyQueryAndPerPassRoutineReceiveTheDevice) {
  ScriptedPointer pointer;
  std::unique_ptr<CPointerDevice> device(CPointerDevice::Make(&pointer.protocol, 1024, 768));
  EXPECT_TRUE(IsPointerBusy(device.get()));
  EXPECT_EQ(pointer.busyDevice, device.get());
  RunPointerPerPass(device.get());
  EXPECT_EQ(pointer.tickDevice, device.get());
  EXPECT_FALSE(IsPointerBusy(nullptr));
}

}  // namespace
