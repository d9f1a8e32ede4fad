// The graphical toolkit's one state: its singletons and module globals. ResetToolkitState()
// returns it to the driver's load-time values (ResetDriverState calls it).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/files/DeviceTables.h"
#include "toolkit/images/ImageCaches.h"
#include "toolkit/input/PointerDevice.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/keyboard/KeyboardBridgeState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/nodes/PageState.h"
#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/repaint/GopScreen.h"
#include "toolkit/repaint/InvalidationList.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/session/SessionState.h"
#include "toolkit/text/GuiFonts.h"
#include "toolkit/view/SurfaceCache.h"

#include <memory>

namespace vexo::toolkit {

class CRootWidget;
class CView;

struct ToolkitState {
  // File layer: the volumes as the last device open saw them.
  DeviceTables Devices;
  // Image loading: the three caches and the placeholder holder (made on first use).
  ImageCaches Images;
  std::unique_ptr<PlaceholderHolder> Placeholder;
  // Views: the screen size in pixels (set with the root widget's screen size) and the root.
  UINT32 ScreenWidth = 0;
  UINT32 ScreenHeight = 0;
  CRootWidget *Root = nullptr;  // owned through its content view's delegate reference
  // The surfaces of views that went, for new views of their sizes.
  CSurfaceCache Surfaces;
  // Loops and timers: the GUI manager, the timer manager, the counter's calibration, and the
  // one-pass flag with which a dialog's owner keeps working between single modal passes.
  std::unique_ptr<CGuiManager> GuiManager;
  std::unique_ptr<CTimerManager> TimerManager;
  UINT64 TscTicksPerSecond = 0;
  UINT8 OnePassFlag = 0;
  // Repaint and animations: the repaint manager, the screen record, the invalidation list
  // and the animation registry (each made on first use).
  std::unique_ptr<CRepaintManager> RepaintManager;
  std::unique_ptr<CGopScreen> GopScreen;
  std::unique_ptr<CInvalidationList> InvalidationList;
  std::unique_ptr<CAnimationRegistry> AnimationRegistry;
  // Fonts and text: the graphical session's font table (LoadGuiFonts to ReleaseGuiFonts).
  GuiFontTable Fonts;
  // Input dispatch: the pointer device the session made (the GUI manager names it) and the
  // pointer dispatcher, which owns the focus manager.
  std::unique_ptr<CPointerDevice> PointerDevice;
  std::unique_ptr<CPointerDispatcher> PointerDispatcher;
  // Layout nodes and items: the session's scale factors (screen width / 1024 and height / 768;
  // 1.0 until the session sets them), by which style tables scale their geometry, and the
  // focused view an item remembered when it gained the focus (gFocusedView).
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  CView *FocusedView = nullptr;
  // Engine rows: the rebuild flag and the variable-index flag of the last row rebuild (read by
  // the form pages and the message-box actions), whether live values are read (the page
  // containers clear it while they slide) and whether the readouts pause (the item callback).
  BOOLEAN RowsRebuilt = FALSE;
  BOOLEAN RowVariableFlag = FALSE;
  BOOLEAN LiveRefreshEnabled = TRUE;
  BOOLEAN ReadoutsPaused = FALSE;
  // Node widgets and page showing.
  PageState Pages;
  // gEditStepKeyFlags: bit 0 while a string field commits for the plus key, bit 1 for minus.
  UINT64 EditStepKeyFlags = 0;
  // The graphical session: its globals and the resident page slots.
  SessionState Session;
  // The on-screen keyboard bridge.
  KeyboardBridgeState Keyboard;
};
extern ToolkitState gToolkit;

// Also installs the driver's file port and font-engine memory in gfx, so that gfx reads files
// only through the file layer from driver start on.
VOID ResetToolkitState();

}  // namespace vexo::toolkit
