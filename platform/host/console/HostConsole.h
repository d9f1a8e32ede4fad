// Everything a board puts on the screen and takes from the user: the display adapter, the text
// console, console control, keyboard and mouse. One per boot, attached to the Platform; the
// Install* steps publish the protocols in the order a real board's boot manager does.
#pragma once

#include <cstdio>
#include <memory>

#include "console/ConsoleControl.h"
#include "console/GraphicsOutput.h"
#include "console/KeyboardInput.h"
#include "console/OnScreenKeyboard.h"
#include "console/PointerInput.h"
#include "console/TextConsole.h"

namespace vexo::host {

struct ConsoleOptions {
  DisplayOptions display;
  std::FILE *serialMirror = nullptr;  // the text console's copy in ANSI sequences, e.g. stdout
  GlyphLookup glyphs = Glyph;
};

class HostConsole {
 public:
  explicit HostConsole(const ConsoleOptions &options = {});
  HostConsole(const HostConsole &) = delete;
  HostConsole &operator=(const HostConsole &) = delete;

  EFI_STATUS InstallGraphics(EFI_SYSTEM_TABLE *st);
  EFI_STATUS InstallConsoleControl(EFI_SYSTEM_TABLE *st);
  // Text output becomes the system table's ConOut and StdErr, text input its ConIn, both on
  // one console handle (the driver looks for the key-code protocol on the console-input handle).
  EFI_STATUS InstallTextOutput(EFI_SYSTEM_TABLE *st);
  EFI_STATUS InstallTextInput(EFI_SYSTEM_TABLE *st);
  EFI_STATUS InstallPointer(EFI_SYSTEM_TABLE *st);
  // All five in the board's order: graphics, console control, text output, text input, pointer.
  EFI_STATUS InstallAll(EFI_SYSTEM_TABLE *st);
  // The board's on-screen keyboard, which types into this console's keyboard; a board that has
  // one installs it after the five.
  EFI_STATUS InstallOnScreenKeyboard(EFI_SYSTEM_TABLE *st);

  GraphicsOutputDevice &Display() { return display_; }
  TextConsole &Text() { return *text_; }
  KeyboardInput &Keyboard() { return keyboard_; }
  PointerInput &Pointer() { return pointer_; }
  OnScreenKeyboard &OnScreenKeys() { return onScreenKeys_; }
  ConsoleControl &Control() { return *control_; }
  EFI_HANDLE ConsoleHandle() const { return consoleHandle_; }

 private:
  static EFI_STATUS UpdateSystemTableCrc(EFI_SYSTEM_TABLE *st);

  GraphicsOutputDevice display_;
  std::unique_ptr<TextConsole> text_;
  KeyboardInput keyboard_;
  PointerInput pointer_;
  OnScreenKeyboard onScreenKeys_{keyboard_};
  std::unique_ptr<ConsoleControl> control_;
  EFI_HANDLE consoleHandle_ = nullptr;
  EFI_HANDLE controlHandle_ = nullptr;
  EFI_HANDLE pointerHandle_ = nullptr;
  EFI_HANDLE onScreenKeysHandle_ = nullptr;
};

}  // namespace vexo::host
