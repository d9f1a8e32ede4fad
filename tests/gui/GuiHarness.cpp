/*
 * Builds a test session over a simulated platform: the host console is installed, two firmware
 * calls are rerouted through static hooks, and the driver's state is reset before the toolkit's
 * manager is fetched. Input goes into the console's keyboard and pointer queues and takes effect
 * only when a main-loop pass reads it. Output is read back from the console's frame buffer, the
 * repaint manager's bitmap or the recorded blits. Tests that draw call SetUpScreen after SetUp,
 * since it needs the console and the reset toolkit.
 */
#include "GuiHarness.h"

#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "console/PngWriter.h"
#include "lib/Utf16.h"
#include "toolkit/input/PointerDevice.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/repaint/GopScreen.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/view/ViewTreeDump.h"

namespace vexo::test {

// The hooked firmware calls carry no context argument, so the static hooks find their harness
// here. One harness can be active at a time.
GuiHarness *GuiHarness::current_ = nullptr;

void GuiHarness::SetUp() {
  PlatformFixture::SetUp();
  AttachScreen();
}

void GuiHarness::AttachScreen() {
  host::ConsoleOptions options;
  options.display = Display();
  console_ = &platform().Attach(std::make_unique<host::HostConsole>(options));
  ASSERT_EQ(console_->InstallAll(st()), EFI_SUCCESS);
  // The loops' waits pass through the harness on their way to the platform.
  platformWait_ = bs()->WaitForEvent;
  // The original pointer is saved first because the hook forwards to it; saving after the swap
  // would make the hook call itself.
  bs()->WaitForEvent = WaitForEventHook;
  // So are the blits, which the harness counts.
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = console_->Display().Protocol();
  platformBlt_ = gop->Blt;
  gop->Blt = BltHook;
  // Replacing WaitForEvent changed the boot services table, so its checksum has to be computed
  // again.
  platform().UpdateTableCrcs();
  // Set before any driver code runs, as both hooks use it without a null check.
  current_ = this;
  ResetDriverState();
  RunLibraryConstructors(nullptr, st());
  RestartSession();
}

// Fetches the manager again because a driver state reset leaves the earlier pointer stale.
void GuiHarness::RestartSession() {
  manager_ = toolkit::GetGuiManager();
  ASSERT_NE(manager_, nullptr);
  // The session's pointer set-up over the screen.
  ASSERT_EQ(toolkit::StartPointerDevice(manager_, console_->Display().Width(), console_->Display().Height()),
            EFI_SUCCESS);
}

void GuiHarness::TearDown() {
  // Runs while the hooks still have a harness and the platform still exists.
  ResetDriverState();
  current_ = nullptr;
  PlatformFixture::TearDown();
}

EFI_STATUS EFIAPI GuiHarness::WaitForEventHook(UINTN NumberOfEvents, EFI_EVENT *Events, UINTN *Index) {
  GuiHarness *self = current_;
  ++self->waits_;
  // Called ahead of the real wait, so keys queued or time advanced by the hook are already in
  // place when the events are examined.
  if (self->hook_) self->hook_();
  return self->platformWait_(NumberOfEvents, Events, Index);
}

EFI_STATUS EFIAPI GuiHarness::BltHook(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                                      EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX, UINTN SourceY,
                                      UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height,
                                      UINTN Delta) {
  GuiHarness *self = current_;
  // Recorded before forwarding, so a blit that the platform rejects is counted too.
  self->blts_.push_back({BltOperation, SourceX, SourceY, DestinationX, DestinationY, Width, Height, Delta});
  return self->platformBlt_(This, BltBuffer, BltOperation, SourceX, SourceY, DestinationX, DestinationY, Width,
                            Height, Delta);
}

void GuiHarness::Show(toolkit::LayoutNode *root) {
  toolkit::ShowPage(root, nullptr);
  Pass();
}

void GuiHarness::SetUpScreen() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = console_->Display().Protocol();
  const UINT32 width = gop->Mode->Info->HorizontalResolution, height = gop->Mode->Info->VerticalResolution;
  toolkit::InitGopScreen(toolkit::GetGopScreen(), gop);
  toolkit::CRootWidget *root = toolkit::GetRootWidget();
  ASSERT_NE(root, nullptr);
  root->SetScreenSize(width, height);
  toolkit::CView *screen = root->GetScreenView();
  screen->SetWidth((INT32)width);
  screen->SetHeight((INT32)height);
  screen->SetHasContent(FALSE);
  root->GetContentView()->SetWidth((INT32)width);
  root->GetContentView()->SetHeight((INT32)height);
  // The qualifier picks the toolkit's function over the member of the same name.
  ASSERT_EQ(toolkit::AttachScreen(toolkit::GetRepaintManager(), screen, nullptr, nullptr), EFI_SUCCESS);
}

toolkit::CView *GuiHarness::ScreenView() { return toolkit::GetRootWidget()->GetScreenView(); }
toolkit::CView *GuiHarness::ContentView() { return toolkit::GetRootWidget()->GetContentView(); }

toolkit::CView *GuiHarness::AddView(INT32 x, INT32 y, INT32 width, INT32 height, UINT32 background) {
  toolkit::RefPtr<toolkit::CView> view = toolkit::CView::Make(ContentView());
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  if (background != 0) view->SetBackgroundColor(background);
  // The local reference ends here; the content view's ownership keeps the returned pointer valid.
  return view.Get();
}

UINT32 GuiHarness::Pixel(UINT32 x, UINT32 y) const {
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = console_->Display().Screen().At(x, y);
  // Red 0x0B, green 0x15, blue 0x33 and reserved 0xFF give 0xFF0B1533. The casts keep the shift by
  // 24 out of signed int.
  return (UINT32)p.Reserved << 24 | (UINT32)p.Red << 16 | (UINT32)p.Green << 8 | p.Blue;
}

UINT32 GuiHarness::ScreenPixel(UINT32 x, UINT32 y) { return Repaint()->ScreenBitmap.PixelAt((int)x, (int)y); }

// Writes the position straight into the manager, queuing no pointer report.
void GuiHarness::PlacePointer(INT32 x, INT32 y) {
  manager_->PointerX = x;
  manager_->PointerY = y;
}

bool GuiHarness::WriteScreenPng(const std::string &path) const {
  return host::WritePng(console_->Display().Screen(), path);
}

void GuiHarness::Pass() { toolkit::RunMainLoopPass(manager_); }

void GuiHarness::AfterEachPass(std::function<void()> hook) { hook_ = std::move(hook); }

void GuiHarness::Advance(UINT64 milliseconds) {
  // The clock takes microseconds: 16 ms becomes 16000.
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

// Tests the queues before each pass, so empty queues run none. Reaching the limit returns without
// failing the test.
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
  // Sends one press per UTF-16 unit, so a surrogate pair becomes two.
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
