#include "toolkit/repaint/RepaintManager.h"

#include "gfx/Matrix.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/repaint/GopScreen.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/view/View.h"

#include <algorithm>
#include <new>

namespace vexo::toolkit {
namespace {

constexpr UINT32 kRenderParameter = 0;
constexpr UINT32 kCompositeParameter = 1;

// The bounds of the view turned by its rotation about its pivot, each edge truncated toward
// zero and then widened by one pixel, so antialiased edges are recomposited too.
gfx::Rect RotatedBounds(const CView *View, const gfx::Rect &Bounds) {
  const float px = (float)(View->GetAbsoluteX() + View->GetPivotX());
  const float py = (float)(View->GetAbsoluteY() + View->GetPivotY());
  const gfx::Rect mapped = gfx::Matrix().SetRotate((float)View->GetRotation(), px, py).MapRect(Bounds);
  return {(float)(INT32)mapped.left - 1, (float)(INT32)mapped.top - 1, (float)(INT32)mapped.right + 1,
          (float)(INT32)mapped.bottom + 1};
}

// Clears the dirty areas of the screen bitmap (the same whole pixels the blits send), so that
// what a view left where nothing covers it now does not stay on the screen. An area an opaque
// view composites over is left: every pixel of it is replaced.
VOID ClearDirtyAreas(gfx::Bitmap &Bitmap, const DirtyRectList &Dirty, const CView &Screen) {
  for (UINTN i = 0; i < Dirty.Count; ++i) {
    if (!Screen.PaintsOver(Dirty.Rects[i])) ClearPixelArea(Bitmap, PixelAreaOf(Dirty.Rects[i]));
  }
}

}  // namespace

void CRepaintManager::OnGuiEvent(UINT32 event, UINT32 parameter) { OnRepaintEvent(this, event, parameter); }

CRepaintManager *GetRepaintManager() {
  if (!gToolkit.RepaintManager) gToolkit.RepaintManager.reset(new (std::nothrow) CRepaintManager());
  return gToolkit.RepaintManager.get();
}

EFI_STATUS AttachScreen(CRepaintManager *Manager, CView *ScreenView, CView *TooltipView, CView *CursorView) {
  if (Manager == nullptr || ScreenView == nullptr) return EFI_INVALID_PARAMETER;
  Manager->ScreenView = ScreenView;
  Manager->ScreenRect = ScreenView->GetBounds();
  Manager->TooltipView = TooltipView;
  Manager->CursorView = CursorView;
  Manager->Dirty = DirtyRectList{};
  if (!Manager->ScreenBitmap.Allocate(ScreenView->GetWidth(), ScreenView->GetHeight()) ||
      !Manager->Canvas.SetTarget(Manager->ScreenBitmap)) {
    Manager->ScreenBitmap.Reset();
    return EFI_OUT_OF_RESOURCES;
  }
  // A later session attaches again: the subscriptions of the first stay.
  CGuiManager *gui = GetGuiManager();
  if (Manager->RenderSubscription < 0) {
    Manager->RenderSubscription = SubscribeGuiEvent(gui, Manager, kGuiEventRender, kRenderParameter);
  }
  if (Manager->CompositeSubscription < 0) {
    Manager->CompositeSubscription = SubscribeGuiEvent(gui, Manager, kGuiEventComposite, kCompositeParameter);
  }
  return EFI_SUCCESS;
}

VOID InvalidateViewContent(CRepaintManager *Manager, CView *View) {
  if (Manager == nullptr || View == nullptr) return;
  View->MarkContentDirty();
  if (Manager->RenderPending) return;
  if (CGuiManager *gui = GetGuiManager()) gui->RenderRequest = TRUE;
  Manager->RenderPending = TRUE;
}

VOID InvalidateViewRect(CRepaintManager *Manager, CView *View) {
  if (Manager == nullptr || View == nullptr || Manager->ScreenView == nullptr) return;
  gfx::Rect r = View->GetBounds();
  if (View->GetRotation() != 0) r.Join(RotatedBounds(View, r));
  if (!r.Intersect(Manager->ScreenRect)) return;
  AddDirtyRect(Manager->Dirty, r, Manager->ScreenRect);
  if (Manager->CompositePending) return;
  if (CGuiManager *gui = GetGuiManager()) gui->CompositeRequest = TRUE;
  Manager->CompositePending = TRUE;
}

VOID OnRepaintEvent(CRepaintManager *Manager, UINT32 Event, UINT32 Parameter) {
  if (Manager == nullptr) return;
  if (Event == kGuiEventRender) {
    if (Manager->ScreenView != nullptr) Manager->ScreenView->Render();
    Manager->RenderPending = FALSE;
    return;
  }
  if (Event != kGuiEventComposite) return;
  // The list is taken before drawing: what a view invalidates while it is composited starts
  // a new list for the next pass instead of being dropped with this one.
  const DirtyRectList dirty = Manager->Dirty;
  Manager->Dirty.Count = 0;
  Manager->CompositePending = FALSE;
  if (Manager->ScreenView == nullptr || Manager->ScreenBitmap.IsNull()) return;
  const gfx::Rect clip = Manager->ScreenRect;
  ClearDirtyAreas(Manager->ScreenBitmap, dirty, *Manager->ScreenView);
  Manager->ScreenView->Composite(Manager->Canvas, dirty.Count, dirty.Rects, clip, 0, 0);
  BlitDirtyRects(GetGopScreen(), dirty.Count, dirty.Rects, Manager->ScreenBitmap.Pixels());
}

// What views ask of the repaint manager.

void InvalidateViewContent(CView *view) { InvalidateViewContent(GetRepaintManager(), view); }
void InvalidateViewRect(CView *view) { InvalidateViewRect(GetRepaintManager(), view); }

CView *GetScreenView() { return gToolkit.RepaintManager ? gToolkit.RepaintManager->ScreenView : nullptr; }

}  // namespace vexo::toolkit
