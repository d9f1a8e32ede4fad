// The engine actions that keys (and pointer actions) become: the only key terms the
// text-mode objects reason in.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

enum class EngineAction : UINT32 {
  None = 0,
  Left = 1,
  Right = 2,
  Up = 3,
  Down = 4,
  PageUp = 5,
  PageDown = 6,
  NextField = 7,
  PreviousField = 8,
  Enter = 9,
  Increase = 10,
  Decrease = 11,
  DeleteBack = 12,
  Escape = 13,
  Letter = 14,
  Digit = 15,
  ScrollUp = 16,
  ScrollDown = 17,
  Home = 18,
  End = 19,
  PointerAction2 = 20,
  PointerDrag = 21,
  PointerAction9 = 22,
  Space = 24,
};

}  // namespace vexo
