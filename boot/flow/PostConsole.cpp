/*
 * Prepares the POST console and then starts the POST screen. InitPostConsole reads the quiet-boot
 * byte before anything is drawn, because both the text geometry and the choice between graphic
 * logo and text boot screen depend on it. StartPostScreen loads the key options, runs the start
 * hook and sets up the periodic key poll.
 */
#include "boot/flow/PostConsole.h"

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/ProgressBar.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/PostTextArea.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr UINTN kConsoleControlRecord = 1;
constexpr UINTN kQuietBootByte = 80;

// Gives 0, so no quiet boot, when the variable can't be read or is too short to hold the byte.
UINT8 ReadQuietBootByte() {
  UINT8 *bytes = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadEngineSetupVariable(&bytes, &size))) return 0;
  // Byte 80 exists only in a variable of 81 bytes or more.
  const UINT8 quiet = size > kQuietBootByte ? bytes[kQuietBootByte] : 0;
  FreeAndClear(&bytes);
  return quiet;
}

VOID FitTextGeometry() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  UINTN columns = 0, rows = 0;
  if (EFI_ERROR(QueryCurrentTextMode(out, &columns, &rows))) {
    SetTextGeometry(kFallbackTextColumns, kFallbackTextRows);
    return;
  }
  // Acts only when both dimensions differ the same way: a 100 by 25 mode against an 80 by 30
  // screen matches neither branch and leaves the geometry alone.
  if (columns < gTextScreen.Columns && rows < gTextScreen.Rows) {
    ShrinkScreenColumns(columns);
    SetTextGeometry(columns, rows);
  } else if (columns > gTextScreen.Columns && rows > gTextScreen.Rows && !gPostManager.QuietBoot) {
    SelectTextMode();
  }
}

VOID ShowQuietBootLogo() {
  SetPostState(PostState::Logo);
  if (gPostConsole.ConsoleControl != nullptr) {
    gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenGraphics);
  }
  RunHook(HookId::HOOK_CONSOLE_READY, DrawQuietBootLogo);
  ProgressBarRecord *bar = PostProgressBar();
  if (bar == nullptr) return;
  // SetupProgressBar leaves drawing off, so a bar set up before the logo can first show with this
  // step.
  bar->DrawingEnabled = 1;
  if (bar->SetUp) StepProgressBar();
}

}  // namespace

VOID InitPostConsole() {
  PostConsoleState &console = gPostConsole;
  console.ConsoleControl =
      static_cast<EFI_CONSOLE_CONTROL_PROTOCOL *>(console.Records[kConsoleControlRecord].Interface);
  InitPlatformLanguages();
  gPostManager.QuietBoot = ReadQuietBootByte();
  const bool hasOutput = gST != nullptr && gST->ConOut != nullptr;
  if (hasOutput) FitTextGeometry();
  const bool hasGop = (console.Mask & ConsoleBit::GraphicsOutput) != 0;
  if (hasGop && gPostManager.QuietBoot) ShowQuietBootLogo();
  // Quiet boot without Graphics Output can't show its logo, so it gets the text boot screen too.
  if (hasOutput && (!gPostManager.QuietBoot || !hasGop)) {
    ClearGraphicsScreen();
    InvalidateBootLogoTable();
    DrawPostLogo();
  }
  RunHook(HookId::HOOK_CONSOLE_INIT_END, EmptyMethod);
}

VOID StartPostScreen() {
  LoadKeyOptions();
  UINT64 width = 0, height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *saved =
      gTextScreen.GraphicsOutput != nullptr ? SaveGraphicsScreen(&width, &height) : nullptr;
  if (RunPostStartHook() != 0) {
    // A routine drew on the screen: the boot screen comes back.
    RestoreGraphicsScreen(saved, width, height);
  } else {
    FreeAndClear(&saved);
  }
  BootFlowState &flow = gBootFlow;
  // A repeated call must not replace the timer that already exists.
  if (flow.PostKeyTimer != nullptr) return;
  if (!EFI_ERROR(CreateTimerEvent(&flow.PostKeyTimer, CheckPostKeysNotify, nullptr, TimerPeriodic,
                                  kPostKeyPollUnits, TPL_CALLBACK))) {
    // Signalling the new timer queues the first poll at once instead of after 0.5 s.
    gBS->SignalEvent(flow.PostKeyTimer);
  }
}

}  // namespace vexo
