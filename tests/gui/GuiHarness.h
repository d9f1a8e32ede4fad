// The headless GUI harness: a platform in virtual time with the host console (the Graphics
// Output modes a test names), the driver's globals on it and the toolkit reset. A test runs
// main-loop passes, acts after the passes of any loop (inside a dialog's modal loop too),
// moves the virtual clock, types through the host keyboard and works the mouse through the host
// pointer (the queue the window and the key script fill), with the session's pointer device.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "PlatformFixture.h"
#include "console/HostConsole.h"
#include "toolkit/view/View.h"
#include "toolkit/loop/GuiManager.h"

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

 private:
  static EFI_STATUS EFIAPI WaitForEventHook(UINTN NumberOfEvents, EFI_EVENT *Events, UINTN *Index);

  host::HostConsole *console_ = nullptr;
  toolkit::CGuiManager *manager_ = nullptr;
  EFI_WAIT_FOR_EVENT platformWait_ = nullptr;
  std::function<void()> hook_;
  UINTN waits_ = 0;
  static GuiHarness *current_;
};

}  // namespace vexo::test
