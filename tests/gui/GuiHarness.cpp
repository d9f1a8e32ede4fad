#include "GuiHarness.h"

#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "toolkit/input/PointerDevice.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/MainLoop.h"

namespace vexo::test {

GuiHarness *GuiHarness::current_ = nullptr;

void GuiHarness::SetUp() {
  PlatformFixture::SetUp();
  host::ConsoleOptions options;
  options.display = Display();
  console_ = &platform().Attach(std::make_unique<host::HostConsole>(options));
  ASSERT_EQ(console_->InstallAll(st()), EFI_SUCCESS);
  // The loops' waits pass through the harness on their way to the platform.
  platformWait_ = bs()->WaitForEvent;
  bs()->WaitForEvent = WaitForEventHook;
  platform().UpdateTableCrcs();
  current_ = this;
  ResetDriverState();
  RunLibraryConstructors(nullptr, st());
  manager_ = toolkit::GetGuiManager();
  ASSERT_NE(manager_, nullptr);
  // The session's pointer set-up over the screen.
  ASSERT_EQ(toolkit::StartPointerDevice(manager_, console_->Display().Width(), console_->Display().Height()),
            EFI_SUCCESS);
}

void GuiHarness::TearDown() {
  ResetDriverState();
  current_ = nullptr;
  PlatformFixture::TearDown();
}

EFI_STATUS EFIAPI GuiHarness::WaitForEventHook(UINTN NumberOfEvents, EFI_EVENT *Events, UINTN *Index) {
  GuiHarness *self = current_;
  ++self->waits_;
  if (self->hook_) self->hook_();
  return self->platformWait_(NumberOfEvents, Events, Index);
}

void GuiHarness::Pass() { toolkit::RunMainLoopPass(manager_); }

void GuiHarness::AfterEachPass(std::function<void()> hook) { hook_ = std::move(hook); }

void GuiHarness::Advance(UINT64 milliseconds) {
  platform().GetClock().Advance(milliseconds * 1000);
  platform().Dispatch();
}

void GuiHarness::Key(UINT16 scanCode, CHAR16 character, UINT32 shiftState) {
  EXPECT_TRUE(console_->Keyboard().Press(scanCode, character, shiftState));
}

void GuiHarness::Move(INT32 x, INT32 y) { console_->Pointer().MoveTo(x, y); }
void GuiHarness::Press(host::PointerButton button) { console_->Pointer().Press(button); }
void GuiHarness::Release(host::PointerButton button) { console_->Pointer().Release(button); }
void GuiHarness::Press(INT32 x, INT32 y, host::PointerButton button) { console_->Pointer().PressAt(x, y, button); }
void GuiHarness::Release(INT32 x, INT32 y, host::PointerButton button) {
  console_->Pointer().ReleaseAt(x, y, button);
}
void GuiHarness::Click(INT32 x, INT32 y, host::PointerButton button) { console_->Pointer().Click(x, y, button); }
void GuiHarness::Wheel(int notches) { console_->Pointer().Wheel(notches); }

void GuiHarness::PassUntilIdle(int maxPasses) {
  for (int i = 0; i < maxPasses && (console_->Pointer().Pending() > 0 || console_->Keyboard().Pending() > 0); ++i) {
    Pass();
  }
}

toolkit::CView *GuiHarness::Focused() {
  toolkit::CFocusManager *focus = toolkit::GetFocusManager();
  return focus != nullptr ? focus->GetFocusedView() : nullptr;
}

void GuiHarness::Type(std::u16string_view text) {
  for (char16_t c : text) Key(0, c);
}

}  // namespace vexo::test
