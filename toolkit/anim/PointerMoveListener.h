// A pointer listener that follows only the pointer's moves, for the time of a drag or a resize:
// it takes the first free pointer-listener entry (entries 5-9) and gives it back at the end,
// only while the entry still names it (a pointer-button reset may have handed it on).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/loop/GuiListeners.h"

namespace vexo::toolkit {

class CPointerMoveListener : public CPointerListener {
 public:
  ~CPointerMoveListener() override { ReleaseListenerEntry(); }

  void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags) override {}
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags) override {}
  void OnSecondaryDown(INT32 x, INT32 y, UINT32 flags) override {}
  void OnSecondaryUp(INT32 x, INT32 y, UINT32 flags) override {}
  void OnThirdButton(INT32 x, INT32 y, UINT32 flags) override {}
  void ResetHover() override {}

  // The entry held, or -1 (none, or all were taken).
  INT32 ListenerIndex() const { return listenerIndex_; }

 protected:
  CPointerMoveListener() = default;
  VOID TakeListenerEntry();
  VOID ReleaseListenerEntry();

 private:
  INT32 listenerIndex_ = -1;
};

}  // namespace vexo::toolkit
