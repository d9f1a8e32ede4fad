// The node of the render tree: a rectangle relative to its origin view with a kept absolute
// position, colours, an optional image, alpha and rotation, an off-screen surface caching what
// it drew, a delegate widget that draws its content and takes its events, an optional layout
// manager and observers. A view is reference counted: it starts at 1, and a parent owns the
// children added to it.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Canvas.h"
#include "gfx/Geometry.h"
#include "toolkit/images/ImageRef.h"
#include "toolkit/view/LayoutManager.h"
#include "toolkit/view/OffscreenSurface.h"
#include "toolkit/view/RefPtr.h"
#include "toolkit/view/ViewObserver.h"

#include <memory>
#include <vector>

namespace vexo::toolkit {

class CWidget;

// Alignments: 0 start (at the inset), 1 centre, 2 end (at the inset), 3 none.
enum : INT32 { kAlignStart = 0, kAlignCentre = 1, kAlignEnd = 2, kAlignNone = 3 };

class CView {
 public:
  // A new view; with a parent it is added to it, and the parent owns it once the returned
  // reference is dropped. Its foreground colour is the parent's.
  static RefPtr<CView> Make(CView *parent = nullptr);

  void AddRef() { ++references_; }
  void Release();
  int References() const { return references_; }

  // Tree.
  virtual CView *GetParent() const { return parent_; }
  virtual void SetParent(CView *parent);
  virtual CWidget *GetDelegate() const { return delegate_; }
  virtual void SetDelegate(CWidget *widget);
  virtual CView *AddChild(CView *child);
  virtual void OnChildAdded(CView *child);
  virtual void RemoveChild(CView *child);
  virtual void BringChildToFront(CView *child);
  virtual void BringToFront();
  virtual void SendChildToBack(CView *child);
  virtual void SendToBack();
  virtual CView *FindById(UINT32 id);
  virtual CView *GetFirstChild() const { return firstChild_; }
  virtual CView *GetLastChild() const { return lastChild_; }
  virtual CView *GetNextSibling() const { return nextSibling_; }
  virtual CView *GetPreviousSibling() const { return previousSibling_; }
  // Raw link setters for code that re-links a child list itself (no references change).
  virtual void SetFirstChild(CView *view) { firstChild_ = view; }
  virtual void SetLastChild(CView *view) { lastChild_ = view; }
  virtual void SetNextSibling(CView *view) { nextSibling_ = view; }
  virtual void SetPreviousSibling(CView *view) { previousSibling_ = view; }

  // Messages.
  virtual void OnMessage(UINT32 message);
  virtual void BroadcastMessage(UINT32 message);
  virtual void SendMessageUp(UINT32 message);

  // Events, passed to the delegate widget (primary down and up, clicked elsewhere, pointer
  // enter and leave go to the parent view when there is no delegate). The secondary button's
  // are empty here: only a view class of its own takes them.
  virtual void OnFocusGained();
  virtual void OnFocusLost();
  virtual BOOLEAN OnKey(UINT32 action);
  virtual void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnSecondaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) {}
  virtual void OnSecondaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) {}
  virtual void OnThirdButton(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnDrag(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnTimer(UINTN parameter);

  // Geometry.
  virtual INT32 GetAbsoluteX() const { return absoluteX_; }
  virtual INT32 GetAbsoluteY() const { return absoluteY_; }
  // The other view's absolute position minus this one's.
  virtual INT32 RelativeX(const CView *other) const { return other->absoluteX_ - absoluteX_; }
  virtual INT32 RelativeY(const CView *other) const { return other->absoluteY_ - absoluteY_; }
  INT32 GetX() const { return x_; }
  INT32 GetY() const { return y_; }
  INT32 GetWidth() const { return width_; }
  INT32 GetHeight() const { return height_; }
  virtual void SetX(INT32 x);
  virtual void SetY(INT32 y);
  virtual void SetWidth(INT32 width);
  virtual void SetHeight(INT32 height);
  virtual void Realign();
  virtual void FitToChildren();
  virtual void OnChildGeometryChanged(BOOLEAN relayout);
  virtual void Relayout();
  virtual CLayoutManager *GetLayout() const { return layout_.Get(); }
  // The view takes a reference; the manager is attached and lays out at once.
  virtual void SetLayout(CLayoutManager *manager);
  virtual CView *FindClipAncestor();
  virtual void KeepInsideClipAncestor();

  // Drawing and state.
  virtual void InvalidateContent();
  virtual void MarkContentDirty();
  virtual void InvalidateRect();
  virtual BOOLEAN IsContentDirty() const { return contentDirty_; }
  virtual gfx::Rect GetBounds() const;
  virtual BOOLEAN Contains(INT32 x, INT32 y) const;
  virtual BOOLEAN IsOnScreen() const;
  virtual BOOLEAN CullIfHidden();
  virtual void ReleaseCaches();
  virtual COffscreenSurface *GetSurface() const { return surface_.get(); }
  // The surface's pixels (made when missing; has content set), or null without memory.
  virtual UINT32 *GetPixels();
  virtual UINT32 GetEffectiveAlpha() const;
  // True when the composite of this view, or of one of its children, replaces every pixel of
  // the area (an opaque, unrotated surface at full alpha that encloses it): what lies under it
  // needs no drawing there.
  BOOLEAN PaintsOver(const gfx::Rect &area) const;
  // True when the view's composite replaces every pixel of its bounds (see PaintsOver).
  BOOLEAN CompositesOpaque() const;

  // Images from the image caches; no image leaves the image size 0 and draws nothing.
  virtual void SetImageById(const EFI_GUID *package, UINT16 id);
  virtual void SetImageFromPixels(const VOID *pixels, UINTN count, const UINT8 *key);
  virtual const ImageRef &GetImage() const { return image_; }
  INT32 GetImageWidth() const { return imageWidth_; }
  INT32 GetImageHeight() const { return imageHeight_; }

  // Observers: the view holds a reference to each until it is removed.
  virtual CViewObserver *AddObserver(CViewObserver *observer, UINT32 mask);
  virtual void RemoveObserver(CViewObserver *observer);
  virtual void NotifyObservers(UINT32 mask);

  virtual CView *GetLinkedView() const { return linkedView_; }
  virtual void SetLinkedView(CView *view) { linkedView_ = view; }
  virtual void MarkLinkedChainEnd();

  // The passes.
  virtual void Render();
  virtual void Composite(gfx::Canvas &canvas, UINTN count, const gfx::Rect *rects, const gfx::Rect &clip, INT32 dx,
                         INT32 dy);
  virtual CView *HitTest(INT32 x, INT32 y, BOOLEAN targetsOnly);
  static CView *FindFocusableForward(CView *start);
  static CView *FindFocusableBackward(CView *start);

  // Accessors (setters do what the field's change requires).
  UINT32 GetId() const { return id_; }
  void SetId(UINT32 id) { id_ = id; }
  INT32 GetRotation() const { return rotation_; }
  void SetRotation(INT32 degrees);
  INT32 GetPivotX() const { return pivotX_; }
  INT32 GetPivotY() const { return pivotY_; }
  void SetPivotX(INT32 x);
  void SetPivotY(INT32 y);
  UINT8 GetAlpha() const { return alpha_; }
  void SetAlpha(UINT8 alpha);
  UINT32 GetBackgroundColor() const { return background_; }
  void SetBackgroundColor(UINT32 color);
  UINT32 GetForegroundColor() const { return foreground_; }
  void SetForegroundColor(UINT32 color);
  BOOLEAN IsFocusable() const { return focusable_; }
  void SetFocusable(BOOLEAN on) { focusable_ = on; }
  BOOLEAN ForwardsKeys() const { return forwardKeys_; }
  void SetForwardsKeys(BOOLEAN on) { forwardKeys_ = on; }
  BOOLEAN Clips() const { return clip_; }
  void SetClip(BOOLEAN on);
  BOOLEAN GetWidgetFlag() const { return widgetFlag_; }
  void SetWidgetFlag(BOOLEAN on) { widgetFlag_ = on; }
  BOOLEAN IsEnabled() const { return enabled_; }
  void SetEnabled(BOOLEAN on) { enabled_ = on; }
  BOOLEAN HasFrameShadow() const { return frameShadow_; }
  BOOLEAN HasFrameBorder() const { return frameBorder_; }
  BOOLEAN HasFrameFill() const { return frameFill_; }
  void SetFrameShadow(BOOLEAN on);
  void SetFrameBorder(BOOLEAN on);
  void SetFrameFill(BOOLEAN on);
  INT32 GetHorizontalAlignment() const { return horizontalAlignment_; }
  INT32 GetVerticalAlignment() const { return verticalAlignment_; }
  void SetHorizontalAlignment(INT32 alignment);
  void SetVerticalAlignment(INT32 alignment);
  BOOLEAN IsVisible() const { return visible_; }
  void SetVisible(BOOLEAN on);
  CView *GetChildOrigin() const { return childOrigin_; }
  void SetChildOrigin(CView *view) { childOrigin_ = view; }
  CView *GetOriginView() const { return originView_; }
  void SetOriginView(CView *view);
  INT32 GetBlurStyle() const { return blurStyle_; }
  void SetBlurStyle(INT32 style) { blurStyle_ = style; }
  INT32 GetHorizontalInset() const { return horizontalInset_; }
  INT32 GetVerticalInset() const { return verticalInset_; }
  void SetHorizontalInset(INT32 inset) { horizontalInset_ = inset; }
  void SetVerticalInset(INT32 inset) { verticalInset_ = inset; }
  BOOLEAN IsPointerTarget() const { return pointerTarget_; }
  void SetPointerTarget(BOOLEAN on) { pointerTarget_ = on; }
  BOOLEAN ShowsImage() const { return showImage_; }
  void SetShowImage(BOOLEAN on);
  BOOLEAN HasContent() const { return hasContent_; }
  void SetHasContent(BOOLEAN on) { hasContent_ = on; }
  BOOLEAN IsLayoutNeutral() const { return layoutNeutral_; }
  void SetLayoutNeutral(BOOLEAN on) { layoutNeutral_ = on; }
  BOOLEAN IsAutoSize() const { return autoSize_; }
  BOOLEAN IsAutoWidth() const { return autoWidth_; }
  BOOLEAN IsAutoHeight() const { return autoHeight_; }
  void SetAutoSize(BOOLEAN on) { autoSize_ = on; }
  void SetAutoWidth(BOOLEAN on) { autoWidth_ = on; }
  void SetAutoHeight(BOOLEAN on) { autoHeight_ = on; }
  BOOLEAN IsChainMarkingEnabled() const { return chainMarking_; }
  void SetChainMarkingEnabled(BOOLEAN on) { chainMarking_ = on; }
  BOOLEAN IsMarked() const { return marked_; }
  void SetMarked(BOOLEAN on) { marked_ = on; }

 protected:
  CView() = default;
  // Destruction in order: the layout manager is detached, the children released, the surface
  // freed, the view unlinked from a parent that still names it, the delegate told, the
  // observers released.
  virtual ~CView();

 private:
  friend class CWidget;
  struct ObserverEntry {
    CViewObserver *observer;
    UINT32 mask;
  };

  void Unlink(CView *child);
  // Lets the surface go: one only the view's renders drew in is kept for a later view.
  void DropSurface();
  void ForwardPointer(void (CWidget::*ToDelegate)(INT32, INT32, UINT32, CView *),
                      void (CView::*ToParent)(INT32, INT32, UINT32, CView *), INT32 x, INT32 y, UINT32 flags,
                      CView *hit);
  void UpdateAbsolutePosition();
  void UpdateChildPositions();
  void ChangeGeometry(INT32 *field, INT32 value, UINT32 mask, BOOLEAN horizontal);
  void ChangeSize(INT32 *field, INT32 value, UINT32 mask, BOOLEAN horizontal);
  void RenderContent();
  // Draws the background, the image and the delegate's content on a canvas at the view's
  // origin.
  void DrawContent(gfx::Canvas &canvas);
  // Renders the content into the view's own surface; false without memory.
  BOOLEAN RenderSurface();
  // An opaque view, unrotated and at full alpha under unrotated ancestors, with no image
  // scaled into it and no pixels written by a widget, composites exactly as its content drawn
  // straight onto the target: it needs no surface of its own.
  BOOLEAN DrawsInPlace() const;
  void CompositeInPlace(gfx::Canvas &canvas, UINTN count, const gfx::Rect *rects, const gfx::Rect &clip, INT32 dx,
                        INT32 dy);
  // Draws the parts of the dirty rectangles inside bounds from the view's own surface.
  void CompositeSurface(gfx::Canvas &canvas, UINTN count, const gfx::Rect *rects, const gfx::Rect &bounds, INT32 dx,
                        INT32 dy);
  BOOLEAN ChildPaintsOver(const gfx::Rect &area) const;
  // The view or one of its ancestors is rotated: it composites under a turned canvas.
  BOOLEAN IsTurned() const;
  void SetMarkedAndTell(CView *view, BOOLEAN marked);
  // The delegate went away without the view being told (only the widget's destruction).
  void ForgetDelegate(const CWidget *widget);

  CView *parent_ = nullptr;
  CView *firstChild_ = nullptr;
  CView *lastChild_ = nullptr;
  CView *nextSibling_ = nullptr;
  CView *previousSibling_ = nullptr;
  BOOLEAN contentDirty_ = FALSE;
  // The widget counted one reference for this view when it made it; SetView(null) drops it.
  CWidget *delegate_ = nullptr;
  std::unique_ptr<COffscreenSurface> surface_;
  // The last render filled the whole surface with an opaque background: it composites as a copy.
  BOOLEAN surfaceOpaque_ = FALSE;
  // The surface pixels (in its coordinates) the last render may have drawn; every other pixel
  // of a surface that is not opaque is clear, and compositing it changes nothing.
  gfx::Rect inked_;
  // The last render left the content to be drawn in place by the composite (no surface).
  BOOLEAN inPlace_ = FALSE;
  // A widget writes the surface's pixels itself (GetPixels): the surface is the content.
  BOOLEAN ownsPixels_ = FALSE;
  INT32 absoluteX_ = 0;
  INT32 absoluteY_ = 0;
  RefPtr<CLayoutManager> layout_;
  CView *linkedView_ = nullptr;
  UINT32 id_ = 0;
  INT32 x_ = 0;
  INT32 y_ = 0;
  INT32 width_ = 0;
  INT32 height_ = 0;
  INT32 rotation_ = 0;
  INT32 pivotX_ = 0;
  INT32 pivotY_ = 0;
  UINT8 alpha_ = 255;
  UINT32 background_ = 0;
  UINT32 foreground_ = 0;
  BOOLEAN focusable_ = FALSE;
  BOOLEAN forwardKeys_ = FALSE;
  BOOLEAN clip_ = FALSE;
  BOOLEAN widgetFlag_ = FALSE;
  BOOLEAN enabled_ = FALSE;
  BOOLEAN frameShadow_ = FALSE;
  BOOLEAN frameBorder_ = TRUE;
  BOOLEAN frameFill_ = TRUE;
  INT32 horizontalAlignment_ = kAlignNone;
  INT32 verticalAlignment_ = kAlignNone;
  BOOLEAN visible_ = TRUE;
  CView *childOrigin_ = nullptr;
  CView *originView_ = nullptr;
  INT32 blurStyle_ = 0;
  INT32 horizontalInset_ = 0;
  INT32 verticalInset_ = 0;
  BOOLEAN pointerTarget_ = FALSE;
  BOOLEAN showImage_ = FALSE;
  BOOLEAN hasContent_ = FALSE;
  BOOLEAN layoutNeutral_ = FALSE;
  BOOLEAN autoSize_ = FALSE;
  BOOLEAN autoWidth_ = FALSE;
  BOOLEAN autoHeight_ = FALSE;
  CView *chainMarker_ = nullptr;
  BOOLEAN chainMarking_ = FALSE;
  BOOLEAN marked_ = FALSE;
  std::vector<ObserverEntry> observers_;
  ImageRef image_;
  INT32 imageWidth_ = 0;
  INT32 imageHeight_ = 0;
  int references_ = 1;
};

}  // namespace vexo::toolkit
