/*
 * Keeps and draws the POST progress bar, unless a graphical provider fills the matching slot and
 * takes the call over. SetupProgressBar stores the geometry with drawing off; ShowQuietBootLogo
 * turns drawing on, and each StepProgressBar then advances the shared record.
 */
#include "boot/flow/ProgressBar.h"

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/PostUiProvider.h"

namespace vexo {
namespace {

constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBarBackground = {0x00, 0x00, 0x00, 0x00};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kBarLightGrey = {0xC0, 0xC0, 0xC0, 0x00};
constexpr UINT64 kFramePixels = 2;

// Later rectangles cover earlier ones, so the frame has to come last.
VOID DrawBar(const ProgressBarRecord &bar) {
  FillScreenRect(bar.X, bar.Y, bar.Width, bar.Height, bar.Background);
  FillScreenRect(bar.X, bar.Y, bar.Filled, bar.Height, bar.Fill);
  // Below 4 pixels the two frame edges would overlap, and a size under 2 could wrap the unsigned
  // subtractions.
  if (bar.Width < 2 * kFramePixels || bar.Height < 2 * kFramePixels) return;
  FillScreenRect(bar.X, bar.Y, bar.Width, kFramePixels, bar.Frame);
  FillScreenRect(bar.X, bar.Y + bar.Height - kFramePixels, bar.Width, kFramePixels, bar.Frame);
  FillScreenRect(bar.X, bar.Y, kFramePixels, bar.Height, bar.Frame);
  FillScreenRect(bar.X + bar.Width - kFramePixels, bar.Y, kFramePixels, bar.Height, bar.Frame);
}

}  // namespace

EFI_STATUS EFIAPI SetupProgressBar(UINT64 X, UINT64 Y, UINT64 Width, UINT64 Height, UINT64 Steps) {
  if (!EFI_ERROR(LocatePostUiProvider()) && PostUiProvider()->SetupProgressBar) {
    return PostUiProvider()->SetupProgressBar(X, Y, Width, Height, Steps);
  }
  ProgressBarRecord *bar = PostProgressBar();
  if (bar == nullptr) return EFI_UNSUPPORTED;
  if (Steps == 0) return EFI_INVALID_PARAMETER;
  bar->X = X;
  bar->Y = Y;
  bar->Height = Height;
  // Division rounds down and the width is cut to match: 640 pixels in 100 steps give 6 per step
  // and a bar of 600.
  bar->Step = Width / Steps;
  bar->Width = Steps * bar->Step;
  bar->Background = kBarBackground;
  bar->Frame = kBarLightGrey;
  bar->Fill = kBarLightGrey;
  bar->DrawingEnabled = 0;
  bar->SetUp = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI StepProgressBar() {
  if (!EFI_ERROR(LocatePostUiProvider()) && PostUiProvider()->StepProgressBar) {
    return PostUiProvider()->StepProgressBar();
  }
  ProgressBarRecord *bar = PostProgressBar();
  if (bar == nullptr || !bar->SetUp) return EFI_UNSUPPORTED;
  // Progress counts even while drawing is off, so a bar enabled later shows the steps already
  // made.
  bar->Filled += bar->Step;
  if (bar->DrawingEnabled && bar->Filled <= bar->Width && gPostManager.QuietBoot) DrawBar(*bar);
  return EFI_SUCCESS;
}

}  // namespace vexo
