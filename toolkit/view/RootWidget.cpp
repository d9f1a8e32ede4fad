/*
 * Creates the one root widget on demand and takes it down in order. gToolkit.Root holds no
 * reference; the content view's reference keeps the widget alive.
 */
#include "toolkit/view/RootWidget.h"

#include "toolkit/ToolkitState.h"

#include <new>

namespace vexo::toolkit {

CRootWidget::CRootWidget() {
  screenView_ = CView::Make();
  if (screenView_) CreateView(screenView_.Get());
}

UINT32 CRootWidget::GetScreenWidth() const { return gToolkit.ScreenWidth; }
UINT32 CRootWidget::GetScreenHeight() const { return gToolkit.ScreenHeight; }

void CRootWidget::SetScreenSize(UINT32 width, UINT32 height) {
  gToolkit.ScreenWidth = width;
  gToolkit.ScreenHeight = height;
}

void CRootWidget::Destroy() {
  if (CView *content = GetView()) content->SetDelegate(nullptr);
  cursor_.Reset();
  tooltip_.Reset();
  // Moved to a local first, so GetScreenView gives null while the tree is destroyed.
  RefPtr<CView> screen = std::move(screenView_);
  screen.Reset();
  if (GetView() != nullptr) {
    SetView(nullptr);  // the content view's reference: the last one
  } else {
    Release();
  }
}

CRootWidget *GetRootWidget() {
  if (gToolkit.Root != nullptr) return gToolkit.Root;
  CRootWidget *root = new (std::nothrow) CRootWidget();
  if (root == nullptr) return nullptr;
  if (root->GetView() == nullptr) {  // no memory for its views
    // Without a view there is no holder for the second reference, so both are dropped here.
    root->Release();
    root->Release();
    return nullptr;
  }
  root->Release();
  gToolkit.Root = root;
  return root;
}

VOID DestroyRootWidget() {
  CRootWidget *root = gToolkit.Root;
  // Cleared first, so code running during Destroy cannot reach the dying widget here.
  gToolkit.Root = nullptr;
  if (root != nullptr) root->Destroy();
}

}  // namespace vexo::toolkit
