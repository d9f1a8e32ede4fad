/*
 * Boots a host platform through the board image to a running setup engine, then attaches the root
 * widget's screen to Graphics Output and drives the main loop on request. The protocol's Blt is
 * swapped for a counting one early in the bring-up, so draws from later steps pass through it as
 * well. That callback gets no context pointer and finds its world through one static pointer,
 * which is why two worlds must not be alive together.
 */
#include "ScreenWorld.h"

#include <vector>

#include "board/data/BoardGuids.h"
#include "board/driver/BoardImageDispatch.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/SetupDataLoader.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "sim/FactoryInstall.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDevice.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/repaint/GopScreen.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/text/GuiFonts.h"
#include "toolkit/view/RootWidget.h"

namespace vexo::bench {

ScreenWorld *ScreenWorld::current_ = nullptr;

// A failed bring-up does not throw: it leaves ready_ false and the members filled only up to the
// failing step, so Ready() comes before any other use.
ScreenWorld::ScreenWorld(UINT32 displayMode) { ready_ = BringUp(displayMode); }

ScreenWorld::~ScreenWorld() {
  // The driver state is reset while the platform still exists. CountingBlt reads current_
  // unchecked, so no Blt may come through it after the next line.
  ResetDriverState();
  current_ = nullptr;
  platform_.reset();
}

bool ScreenWorld::BringUp(UINT32 displayMode) {
  ResetDriverState();
  host::PlatformOptions options;
  options.time = host::TimeMode::Virtual;
  platform_ = std::make_unique<host::Platform>(options);
  host::ConsoleOptions consoleOptions;
  consoleOptions.display.initialMode = displayMode;
  console_ = &platform_->Attach(std::make_unique<host::HostConsole>(consoleOptions));
  EFI_SYSTEM_TABLE *st = platform_->SystemTable();
  if (EFI_ERROR(console_->InstallAll(st))) return false;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = console_->Display().Protocol();
  // The console's own Blt is kept so that counted calls still draw. The swap has to follow
  // InstallAll, and current_ must be set before the first Blt arrives.
  platformBlt_ = gop->Blt;
  gop->Blt = CountingBlt;
  platform_->UpdateTableCrcs();
  current_ = this;

  // The boot manager's language variables, which the engine's strings follow.
  if (EFI_ERROR(sim::PublishPlatformLanguages(platform_->RuntimeServices()))) return false;
  std::vector<UINT8> image;
  if (!board::ReadBoardImage(board::DefaultBoardImagePath(), &image)) return false;
  host::RegisterHostEntryPoint(board::kFrontEndEntryName, ModuleEntry);
  board::BoardDispatchResult result;
  // Two results matter here: the dispatch can succeed while the front end's own entry reports an
  // error.
  if (EFI_ERROR(board::DispatchBoardImage(*platform_, image, true, &result)) || EFI_ERROR(result.frontEndStatus)) {
    return false;
  }
  if (EFI_ERROR(StartSetupEngine())) return false;

  manager_ = toolkit::GetGuiManager();
  if (manager_ == nullptr) return false;
  width_ = (INT32)gop->Mode->Info->HorizontalResolution;
  height_ = (INT32)gop->Mode->Info->VerticalResolution;
  if (EFI_ERROR(toolkit::StartPointerDevice(manager_, (UINT32)width_, (UINT32)height_))) return false;
  toolkit::InitGopScreen(toolkit::GetGopScreen(), gop);
  toolkit::CRootWidget *root = toolkit::GetRootWidget();
  if (root == nullptr) return false;
  root->SetScreenSize(width_, height_);
  toolkit::CView *screen = root->GetScreenView();
  screen->SetWidth(width_);
  screen->SetHeight(height_);
  screen->SetHasContent(FALSE);
  toolkit::CView *content = root->GetContentView();
  content->SetWidth(width_);
  content->SetHeight(height_);
  content->SetBackgroundColor(0xFF0B1533);
  content->SetForegroundColor(0xFFFFFFFF);
  if (EFI_ERROR(toolkit::AttachScreen(toolkit::GetRepaintManager(), screen, nullptr, nullptr))) return false;
  if (EFI_ERROR(toolkit::LoadGuiFonts())) return false;
  // The pointer dispatcher brings the focus manager, the key listener the rows join.
  toolkit::CPointerDispatcher *dispatcher = toolkit::GetPointerDispatcher();
  if (dispatcher == nullptr) return false;
  dispatcher->PushRootView(content);
  // Scale relative to a 1024 x 768 layout, each axis on its own: 1920 x 1080 gives 1.875 across
  // and 1.40625 down, 1024 x 768 gives 1 for both.
  toolkit::gToolkit.ScaleX = (float)width_ / 1024.0f;
  toolkit::gToolkit.ScaleY = (float)height_ / 768.0f;
  Settle();
  return true;
}

toolkit::CView *ScreenWorld::Content() { return toolkit::GetRootWidget()->GetContentView(); }

void ScreenWorld::Settle() {
  toolkit::CRepaintManager *repaint = toolkit::GetRepaintManager();
  // At least one pass runs even when nothing is pending. After four the method returns with work
  // possibly still pending, which then falls to the next call.
  for (int pass = 0; pass < 4; ++pass) {
    toolkit::RunMainLoopPass(manager_);
    if (!repaint->RenderPending && !repaint->CompositePending) return;
  }
}

UINT64 ScreenWorld::TakeBlittedPixels() {
  const UINT64 pixels = pixels_;
  pixels_ = 0;
  return pixels;
}

UINT64 ScreenWorld::TakeBlts() {
  const UINT64 blts = blts_;
  blts_ = 0;
  return blts;
}

EFI_STATUS EFIAPI ScreenWorld::CountingBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                                           EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX,
                                           UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN Width,
                                           UINTN Height, UINTN Delta) {
  ScreenWorld *self = current_;
  // Reads and screen-to-screen copies add a call but no pixels. A 100 x 20 fill adds 2000 pixels
  // and one call, counted before the real Blt runs and whatever status it returns.
  if (BltOperation == EfiBltBufferToVideo || BltOperation == EfiBltVideoFill) self->pixels_ += (UINT64)Width * Height;
  ++self->blts_;
  return self->platformBlt_(This, BltBuffer, BltOperation, SourceX, SourceY, DestinationX, DestinationY, Width, Height,
                            Delta);
}

}  // namespace vexo::bench
