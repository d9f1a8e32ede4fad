#include "toolkit/ToolkitState.h"

#include "gfx/Typeface.h"
#include "toolkit/files/DriverFileIo.h"
#include "toolkit/files/FreeTypeMemory.h"
#include "toolkit/view/RootWidget.h"

namespace vexo::toolkit {

ToolkitState gToolkit;

VOID ResetToolkitState() {
  // The repaint manager forgets the views before the root widget destroys them.
  if (gToolkit.RepaintManager) gToolkit.RepaintManager->ScreenView = nullptr;
  DestroyRootWidget();
  gToolkit.Surfaces.Clear();
  gToolkit.RepaintManager.reset();
  gToolkit.GopScreen.reset();
  DetachInvalidationList();
  gToolkit.InvalidationList.reset();
  gToolkit.AnimationRegistry.reset();
  // The device tables were pool blocks of the previous boot's platform: forget them.
  gToolkit.Devices = {};
  gToolkit.Images = {};
  gToolkit.Placeholder.reset();
  gToolkit.ScreenWidth = 0;
  gToolkit.ScreenHeight = 0;
  gToolkit.TimerManager.reset();
  gToolkit.PointerDispatcher.reset();
  gToolkit.PointerDevice.reset();
  gToolkit.GuiManager.reset();
  gToolkit.TscTicksPerSecond = 0;
  gToolkit.OnePassFlag = 0;
  gToolkit.ScaleX = 1.0f;
  gToolkit.ScaleY = 1.0f;
  gToolkit.FocusedView = nullptr;
  gToolkit.RowsRebuilt = FALSE;
  gToolkit.RowVariableFlag = FALSE;
  gToolkit.LiveRefreshEnabled = TRUE;
  gToolkit.EditStepKeyFlags = 0;
  gToolkit.ReadoutsPaused = FALSE;
  gToolkit.Pages = {};
  // The session's copies were pool blocks of the previous boot's platform: forget them.
  gToolkit.Session = {};
  // The overlay went with the root widget; the keyboard was the previous boot's.
  gToolkit.Keyboard = {};
  // The font bytes were pool blocks of the previous boot's platform: forget them.
  gToolkit.Fonts = {};
  InstallFreeTypeMemory();
  InstallDriverFileIo();
  // The default typeface is read again through this boot's file layer.
  gfx::Typeface::SetDefault(nullptr);
}

}  // namespace vexo::toolkit
