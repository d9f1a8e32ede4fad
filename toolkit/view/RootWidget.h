// The delegate of the screen's content view: it holds the screen view (the top of the render
// tree), the cursor and tooltip widgets, and sets the screen size. One exists per driver; it
// lives until the toolkit state is reset.
#pragma once

#include "toolkit/view/Widget.h"

namespace vexo::toolkit {

class CRootWidget : public CWidget {
 public:
  static constexpr ClassIdentity kClass{"CRootWidget"};
  const ClassIdentity *Identity() const override { return &kClass; }

  CView *GetScreenView() const { return screenView_.Get(); }
  // The root's own view, under the screen view.
  CView *GetContentView() const { return GetView(); }
  CWidget *GetCursorWidget() const { return cursor_.Get(); }
  CWidget *GetTooltipWidget() const { return tooltip_.Get(); }
  void SetCursorWidget(RefPtr<CWidget> widget) { cursor_ = std::move(widget); }
  void SetTooltipWidget(RefPtr<CWidget> widget) { tooltip_ = std::move(widget); }
  UINT32 GetScreenWidth() const;
  UINT32 GetScreenHeight() const;
  void SetScreenSize(UINT32 width, UINT32 height);

  // Detaches from the content view, destroys the screen view with the whole tree, then itself.
  void Destroy();

 private:
  friend CRootWidget *GetRootWidget();
  CRootWidget();
  ~CRootWidget() override = default;

  RefPtr<CView> screenView_;
  RefPtr<CWidget> cursor_;
  RefPtr<CWidget> tooltip_;
};

// The root widget, made on first use (count 2, one reference dropped at once: its content view
// holds the other). Null when memory runs out.
CRootWidget *GetRootWidget();
// The driver-end destruction; nothing when no root exists.
VOID DestroyRootWidget();

}  // namespace vexo::toolkit
