// The repaint manager: the screen bitmap and canvas, the dirty rectangles, and the two GUI
// events it serves. A view's content change asks for one render pass, a change of its screen
// area for one composite pass; the composite redraws and blits only the dirty rectangles.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Bitmap.h"
#include "gfx/Canvas.h"
#include "gfx/Geometry.h"
#include "toolkit/loop/GuiListeners.h"
#include "toolkit/repaint/DirtyRectList.h"

namespace vexo::toolkit {

class CView;

class CRepaintManager : public CGuiEventSubscriber {
 public:
  // Event 1 renders the dirty views; event 2 composites the dirty rectangles and blits them.
  void OnGuiEvent(UINT32 event, UINT32 parameter) override;

  BOOLEAN CompositePending = FALSE;
  BOOLEAN RenderPending = FALSE;
  INT32 RenderSubscription = -1;
  INT32 CompositeSubscription = -1;
  CView *ScreenView = nullptr;  // owned by the root widget; nothing is drawn while null
  CView *CursorView = nullptr;
  CView *TooltipView = nullptr;
  CView *KeyTargetView = nullptr;
  gfx::Bitmap ScreenBitmap;
  gfx::Canvas Canvas;
  DirtyRectList Dirty;
  gfx::Rect ScreenRect;
};

// Made on first use; null when memory runs out.
CRepaintManager *GetRepaintManager();

// The session's screen step: the screen view and its bounds as the screen rectangle, a screen
// bitmap of the view's size with its canvas, the render and composite subscriptions (taken
// once per driver), and the tooltip and cursor views. EFI_OUT_OF_RESOURCES without pixels.
EFI_STATUS AttachScreen(CRepaintManager *Manager, CView *ScreenView, CView *TooltipView, CView *CursorView);

// Marks the view dirty and asks for one render pass (one request until that pass ran).
VOID InvalidateViewContent(CRepaintManager *Manager, CView *View);
// Adds the view's screen area (with its rotated area) to the dirty rectangles and asks for one
// composite pass; a view outside the screen adds nothing.
VOID InvalidateViewRect(CRepaintManager *Manager, CView *View);
VOID OnRepaintEvent(CRepaintManager *Manager, UINT32 Event, UINT32 Parameter);

}  // namespace vexo::toolkit
