#include "GuiHarness.h"

#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "lib/Utf16.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/view/ViewTreeDump.h"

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

void GuiHarness::Type(std::u16string_view text) {
  for (char16_t c : text) Key(0, c);
}

std::string GuiHarness::Dump() {
  std::string dump;
  toolkit::DumpViewTree(
      toolkit::TopOfRenderTree(),
      [](VOID *context, const CHAR8 *line) { *static_cast<std::string *>(context) += std::string(line) + "\n"; }, &dump);
  return dump;
}

std::vector<std::string> GuiHarness::Texts() {
  std::vector<toolkit::ScreenTextLine> lines;
  toolkit::ScreenTexts(&lines);  // no render tree yet: no lines
  std::vector<std::string> texts;
  for (const toolkit::ScreenTextLine &line : lines) texts.push_back(Utf16ToUtf8(std::u16string_view(line.Text, line.Length)));
  return texts;
}

}  // namespace vexo::test
