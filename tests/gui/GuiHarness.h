// The headless GUI harness: a platform in virtual time with the host console (the Graphics
// Output modes a test names), the driver's globals on it and the toolkit reset. A test runs
// main-loop passes, acts after the passes of any loop (inside a dialog's modal loop too),
// moves the virtual clock, types through the host keyboard and works the mouse through the host
// pointer (the queue the window and the key script fill), with the session's pointer device. With
// the screen set up it reads what reached Graphics Output and what the screen bitmap holds, and
// counts the Blt calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PlatformFixture.h"
#include "console/HostConsole.h"
#include "toolkit/view/View.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/view/View.h"

namespace vexo::test {

class GuiHarness : public PlatformFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The display modes of the console; the default is the board's list (1024 x 768 first used).
  virtual host::DisplayOptions Display() { return {}; }

  toolkit::CGuiManager *Manager() { return manager_; }
  host::HostConsole &Console() { return *console_; }

  // One main-loop pass.
  void Pass();
  // Run after every pass of any loop that waits before its next pass (the wait between passes
  // is where the hook sits); an empty function removes it.
  void AfterEachPass(std::function<void()> hook);
  // Moves the virtual clock on and runs what became due.
  void Advance(UINT64 milliseconds);
  // Keys through the host keyboard: a scan code or a character, with the modifiers held.
  void Key(UINT16 scanCode, CHAR16 character = 0, UINT32 shiftState = 0);
  void Type(std::u16string_view text);
  // The mouse through the host pointer, in screen pixels; each call is read by a later pass.
  void Move(INT32 x, INT32 y);
  void Press(host::PointerButton button = host::PointerButton::Primary);
  void Release(host::PointerButton button = host::PointerButton::Primary);
  // A button change at a new point, reported in one reading (no move report before it).
  void Press(INT32 x, INT32 y, host::PointerButton button = host::PointerButton::Primary);
  void Release(INT32 x, INT32 y, host::PointerButton button = host::PointerButton::Primary);
  void Click(INT32 x, INT32 y, host::PointerButton button = host::PointerButton::Primary);
  // Positive notches roll up, negative ones down.
  void Wheel(int notches);
  // Passes until the host queues are empty (at most the given number).
  void PassUntilIdle(int maxPasses = 64);
  // The view of the focus manager's current entry, or null.
  toolkit::CView *Focused();
  // How often the loops waited between passes.
  UINTN Waits() const { return waits_; }
  // The view-tree dump of the render tree, one line per view (and per text line) with '\n'.
  std::string Dump();
  // The text lines on screen, top to bottom then left to right, in UTF-8 (none before the
  // session made its render tree).
  std::vector<std::string> Texts();

  // The session's screen: the root widget with the screen view of the mode's size and the
  // content view under it, the screen record on the console's Graphics Output and the repaint
  // manager attached to the screen view.
  void SetUpScreen();
  toolkit::CView *ScreenView();
  toolkit::CView *ContentView();
  // A view under the content view at (x, y) of the size, filled with the colour when not 0
  // (the content view owns it).
  toolkit::CView *AddView(INT32 x, INT32 y, INT32 width, INT32 height, UINT32 background = 0);
  toolkit::CRepaintManager *Repaint() { return toolkit::GetRepaintManager(); }
  // A pixel of what reached Graphics Output (the host frame buffer) and of the screen bitmap,
  // both as 0xAARRGGBB words of the B, G, R, reserved bytes.
  UINT32 Pixel(UINT32 x, UINT32 y) const;
  UINT32 ScreenPixel(UINT32 x, UINT32 y);
  // The Blt calls the host saw since the last ClearBlts.
  struct BltCall {
    EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation;
    UINTN sourceX, sourceY, destinationX, destinationY, width, height, delta;
  };
  const std::vector<BltCall> &Blts() const { return blts_; }
  UINTN BltCount() const { return blts_.size(); }
  void ClearBlts() { blts_.clear(); }
  // Where the pointer stands for the drag controllers and the pointer listeners, as the
  // pointer poll leaves it (that poll comes with the pointer dispatch).
  void PlacePointer(INT32 x, INT32 y);
  // After a driver entry reset the driver's state (a board dispatched on the platform): the new
  // GUI manager with the session's pointer device.
  void RestartSession();
  // Shows a page tree (ShowPage without a focus) and runs one pass.
  void Show(toolkit::LayoutNode *root);
  // Writes the host frame buffer as a PNG (for looking at a test's screen).
  bool WriteScreenPng(const std::string &path) const;

  // The demo board image dispatched on this platform (its drivers, then the front end), the new
  // session's GUI manager, and the platform language the boot flow sets before setup opens
  // (BoardHarness.cpp, with the board libraries).
  void BootDemoBoard(const std::vector<UINT8> &image);
  // Enters setup as DEL at the boot screen does. Each step runs after one pass of whatever loop
  // runs (the session's main loop, a dialog's); once all ran, the main loop is asked to end.
  // EnterGraphicalSetup's status.
  EFI_STATUS EnterSetup(std::vector<std::function<void()>> steps);
  // The next boot of the demo board: the driver's state reset, a new platform over the same
  // variable store, the screen attached and the board dispatched again.
  void RebootDemoBoard(const std::vector<UINT8> &image);

 private:
  // The host console over the platform, the harness's wait and blit hooks, the driver's state
  // reset and its libraries' constructors run.
  void AttachScreen();
  static EFI_STATUS EFIAPI WaitForEventHook(UINTN NumberOfEvents, EFI_EVENT *Events, UINTN *Index);
  static EFI_STATUS EFIAPI BltHook(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                                   EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX, UINTN SourceY,
                                   UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta);

  host::HostConsole *console_ = nullptr;
  toolkit::CGuiManager *manager_ = nullptr;
  EFI_WAIT_FOR_EVENT platformWait_ = nullptr;
  std::function<void()> hook_;
  UINTN waits_ = 0;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_BLT platformBlt_ = nullptr;
  std::vector<BltCall> blts_;
  static GuiHarness *current_;
};

}  // namespace vexo::test
