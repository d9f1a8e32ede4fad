// The headless GUI harness: a platform in virtual time with the host console (the Graphics
// Output modes a test names), the driver's globals on it and the toolkit reset. A test runs
// main-loop passes, acts after the passes of any loop (inside a dialog's modal loop too),
// moves the virtual clock and types through the host keyboard.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PlatformFixture.h"
#include "console/HostConsole.h"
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
  // How often the loops waited between passes.
  UINTN Waits() const { return waits_; }
  // The view-tree dump of the render tree, one line per view (and per text line) with '\n'.
  std::string Dump();
  // The text lines on screen, top to bottom then left to right, in UTF-8 (none before the
  // session made its render tree).
  std::vector<std::string> Texts();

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
