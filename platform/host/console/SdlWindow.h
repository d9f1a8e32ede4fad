// The interactive display: an SDL2 window that shows the frame buffer scaled to fit and feeds
// keyboard and mouse into the console's input protocols.
#pragma once

#include <memory>
#include <string>

#include "console/HostConsole.h"

namespace vexo::host {

class SdlWindow {
 public:
  SdlWindow();
  ~SdlWindow();
  SdlWindow(const SdlWindow &) = delete;
  SdlWindow &operator=(const SdlWindow &) = delete;

  // False when SDL has no display (or was not built in): the caller runs headless instead.
  bool Open(const std::string &title, UINT32 width, UINT32 height, std::string *error = nullptr);
  bool IsOpen() const;
  // Whether the host's own cursor shows over the window (never once it is open).
  bool HostCursorShown() const;
  // Shows the frame buffer when it changed since the last call.
  void Present(const FrameBuffer &screen);
  // Hands pending window events to the console; false once the user closed the window.
  bool Pump(HostConsole &console);
  void Close();
  UINT64 FramesShown() const { return framesShown_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  UINT64 framesShown_ = 0;
};

}  // namespace vexo::host
