// ShowPage: makes a page tree the current page (its widgets made on first show), refreshes what
// its nodes ask for, keeps the one shared page timer on it and moves the focus.
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/view/View.h"

namespace vexo::toolkit {
namespace {

constexpr INT32 kPageTickTicks = 10;  // one second of 100 ms ticks

VOID HideTooltip() {
  CRepaintManager *repaint = gToolkit.RepaintManager.get();
  if (repaint == nullptr || repaint->TooltipView == nullptr) return;
  repaint->TooltipView->SetVisible(FALSE);
  repaint->TooltipView->SendToBack();
}

// The view under the screen's content view tagged with the root's descriptor.
CView *FindAttachedPage(const LayoutNode *Root) {
  CRootWidget *rootWidget = GetRootWidget();
  CView *content = rootWidget != nullptr ? rootWidget->GetContentView() : nullptr;
  for (CView *child = content != nullptr ? content->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNextSibling()) {
    const CWidget *widget = child->GetDelegate();
    if (widget != nullptr && widget->GetUserData() == (UINT64)(UINTN)Root->Descriptor) return child;
  }
  return nullptr;
}

BOOLEAN TimesItself(const LayoutNode *Root) {
  const PropertyRecord *own = FindProperty(Root->Properties, kOwnPageTimerProperty);
  return own != nullptr && own->Size >= 1 && own->Value()[0] != 0;
}

// The one shared page timer: taken on the first page with a view, then retargeted to each
// page shown; a page that times itself leaves it without a view.
VOID TargetPageTimer(const LayoutNode *Root, CView *PageView) {
  PageState &pages = gToolkit.Pages;
  CView *target = TimesItself(Root) ? nullptr : PageView;
  CTimerManager *timers = GetTimerManager();
  if (!pages.PageTimerTaken) {
    pages.PageTimerTaken = TRUE;
    pages.PageTimer = AddViewTimer(timers, target, kPageTickTicks, 0);
    return;
  }
  if (pages.PageTimer != kNoTimer) SetViewTimerView(timers, pages.PageTimer, target);
}

VOID TellKeyListenersPageChanged() {
  CGuiManager *manager = GetGuiManager();
  if (manager == nullptr) return;
  for (CKeyListener *listener : manager->KeyListeners) {
    if (listener != nullptr) listener->EnsureFocus();
  }
}

}  // namespace

VOID ShowPage(LayoutNode *Root, NodeDescriptor *Focus) {
  if (Root == nullptr) return;
  PageState &pages = gToolkit.Pages;
  CGuiManager *manager = GetGuiManager();
  HideTooltip();
  pages.Switched = FALSE;

  CView *pageView = FindAttachedPage(Root);
  const BOOLEAN attached = pageView != nullptr;
  if (!attached) {
    CreateNodeWidgets(Root);
    BindNodeTree(Root, kBindWidgets);
    pages.Switched = TRUE;
  } else {
    pageView->BringToFront();
    pages.Switched = Root->Descriptor != pages.ShownDescriptor || Root != pages.ShownRoot;
  }
  // A rebuilt tree counts as a switch.
  if (pages.WidgetTreeChanged) {
    pages.Switched = TRUE;
    pages.WidgetTreeChanged = FALSE;
  }
  if (pages.Switched) {
    ResetPointerButtons(manager);
    ClearFocusChainInListeners(manager);
  }

  RefreshNodeTree(Root);
  pageView = Root->Widget != nullptr ? Root->Widget->GetView() : nullptr;
  if (pageView != nullptr) TargetPageTimer(Root, pageView);

  if (Focus != nullptr) {
    LayoutNode *focused = FindNodeByDescriptor(Focus, Root);
    CView *view = focused != nullptr && focused->Widget != nullptr ? focused->Widget->GetView() : nullptr;
    if (view != nullptr) FocusViewInListeners(manager, view);
  }
  TellKeyListenersPageChanged();
  if (attached && pages.Switched && pageView != nullptr) pageView->InvalidateContent();
  UpdateKeyboardForPage(Root);

  pages.ShownRoot = Root;
  pages.ShownDescriptor = Root->Descriptor;
  if (CRepaintManager *repaint = GetRepaintManager()) repaint->KeyTargetView = pageView;
  pages.Switched = FALSE;
}

}  // namespace vexo::toolkit
