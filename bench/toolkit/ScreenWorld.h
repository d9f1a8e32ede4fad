// The demo board brought up to a graphical session's screen, for the repaint benchmarks: a
// platform with the host console in the mode asked for, the board dispatched with its front
// end, the setup engine started, the root widget's screen on Graphics Output with the repaint
// manager and the GUI fonts. It counts the pixels each Blt sends to the frame buffer.
#pragma once

#include <uefi/Uefi.h>

#include <memory>

#include "Platform.h"
#include "console/HostConsole.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/View.h"

namespace vexo::bench {

class ScreenWorld {
 public:
  // The console's display mode (an index into the host's list: 1 is 1024 x 768, 3 is 1920 x 1080).
  explicit ScreenWorld(UINT32 displayMode);
  ~ScreenWorld();
  ScreenWorld(const ScreenWorld &) = delete;
  ScreenWorld &operator=(const ScreenWorld &) = delete;

  // False when any step of the bring-up failed (the benchmark skips).
  bool Ready() const { return ready_; }
  INT32 Width() const { return width_; }
  INT32 Height() const { return height_; }
  toolkit::CView *Content();
  toolkit::CGuiManager *Manager() { return manager_; }
  host::HostConsole &Console() { return *console_; }

  // Main-loop passes until nothing is left to render or composite (at most a few).
  void Settle();
  // Pixels and Blt calls that reached Graphics Output since the last call.
  UINT64 TakeBlittedPixels();
  UINT64 TakeBlts();

 private:
  static EFI_STATUS EFIAPI CountingBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                                       EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX, UINTN SourceY,
                                       UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height,
                                       UINTN Delta);
  bool BringUp(UINT32 displayMode);

  std::unique_ptr<host::Platform> platform_;
  host::HostConsole *console_ = nullptr;
  toolkit::CGuiManager *manager_ = nullptr;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_BLT platformBlt_ = nullptr;
  UINT64 pixels_ = 0, blts_ = 0;
  INT32 width_ = 0, height_ = 0;
  bool ready_ = false;
  static ScreenWorld *current_;
};

}  // namespace vexo::bench
