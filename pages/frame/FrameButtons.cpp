// The frame's tool-bar and bottom-bar routines: tooltips on hover, the popups and pages they
// open on activation, the clock's date and time dialog, and the switch to the dashboard (F7).
#include <cstring>

#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/frame/AdvancedFrame.h"
#include "pages/hotkeys/HotKeyRoutines.h"
#include "pages/language/DropPopups.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/text/TooltipBox.h"
#include "toolkit/view/View.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr UINT16 kHoverEnter = 0;
constexpr UINT16 kHoverLeave = 1;
constexpr EFI_STRING_ID kHotKeysTip = 520;
constexpr EFI_STRING_ID kSearchTip = 194;
constexpr EFI_STRING_ID kLanguageTip = 525;
constexpr EFI_STRING_ID kLumexTip = 551;
constexpr EFI_STRING_ID kFanTip = 522;  // "Adjust your CPU & chassis fan"
constexpr EFI_STRING_ID kFavoritesTip = 521;  // "Edit the My Favorite list"

enum class TipPlace : UINT8 { MovedLeft, OnlyWhereItFits, LeftOfButton };

CTooltipBox *Tooltip() {
  CRepaintManager *repaint = gToolkit.RepaintManager.get();
  CView *view = repaint != nullptr ? repaint->TooltipView : nullptr;
  CWidget *widget = view != nullptr ? view->GetDelegate() : nullptr;
  return widget != nullptr && widget->IsKindOf(CTooltipBox::kClass) ? static_cast<CTooltipBox *>(widget) : nullptr;
}

// The button's node on the page shown (the frame's or the dashboard's tool bar).
CView *ButtonView(NodeDescriptor *Descriptor) {
  LayoutNode *node = FindNodeByDescriptor(Descriptor, gToolkit.Pages.ShownRoot);
  return node != nullptr && node->Widget != nullptr ? node->Widget->GetView() : nullptr;
}

VOID ShowTip(CTooltipBox *Box, EFI_STRING_ID Text) {
  CHAR16 *text = GetHiiString(kOwnPackageList, Text, nullptr);
  if (text != nullptr) Box->SetText(text);
  FreeAndClear(&text);
}

// The tooltip of a tool-bar or bottom-bar button: placed by the button's rule, shown and
// raised on entering, sent back on leaving.
VOID Hover(NodeDescriptor *Descriptor, UINT16 Detail, EFI_STRING_ID Text, TipPlace Place) {
  CTooltipBox *box = Tooltip();
  CView *view = box != nullptr ? box->GetView() : nullptr;
  if (view == nullptr) return;
  if (Detail == kHoverLeave) {
    view->SendToBack();
    view->InvalidateRect();
    return;
  }
  CGuiManager *manager = GetGuiManager();
  const INT32 screenW = (INT32)gToolkit.ScreenWidth, screenH = (INT32)gToolkit.ScreenHeight;
  INT32 x = manager != nullptr ? manager->PointerX : 0;
  const INT32 y = manager != nullptr ? manager->PointerY : 0;
  const BOOLEAN fits = x + 115 < screenW && y + 57 < screenH;
  switch (Place) {
    case TipPlace::MovedLeft:
      if (!fits) x = screenW - 125;
      view->SetX(x);
      view->SetY(y + 32);
      view->SetWidth(115);
      ShowTip(box, Text);
      break;
    case TipPlace::OnlyWhereItFits:
      if (fits) {
        view->SetX(x);
        view->SetY(y + 32);
        view->SetWidth(115);
        ShowTip(box, Text);
      }
      break;
    case TipPlace::LeftOfButton:
      if (CView *button = ButtonView(Descriptor)) {
        view->SetX(button->GetAbsoluteX() - 300);
        view->SetY(button->GetAbsoluteY() + button->GetHeight() + 3);
      }
      view->SetWidth(295);
      ShowTip(box, Text);
      break;
  }
  view->SetVisible(TRUE);
  view->BringToFront();
}

// The hover detail (a u16), or none for an activation.
BOOLEAN HoverDetail(VOID *Detail, UINT16 *Value) {
  if (Detail == nullptr) return FALSE;
  std::memcpy(Value, Detail, sizeof(*Value));
  return TRUE;
}

// A tool-bar button: the pointer coming or going shows or hides its tooltip; a press runs the
// button's action.
template <class Action>
EFI_STATUS TipOrAction(NodeDescriptor *Descriptor, VOID *Detail, EFI_STRING_ID Tip, TipPlace Place, Action &&Run) {
  UINT16 hover = 0;
  if (HoverDetail(Detail, &hover)) {
    Hover(Descriptor, hover, Tip, Place);
    return EFI_SUCCESS;
  }
  Run();
  return EFI_SUCCESS;
}

// The popup of a tool-bar button (of the page shown before the popup), under the button; the
// button is the focus it returns to.
template <class Show>
VOID OpenUnderButton(NodeDescriptor *Descriptor, Show &&ShowPopup) {
  LayoutNode *button = FindNodeByDescriptor(Descriptor, gToolkit.Pages.ShownRoot);
  LayoutNode *popup = ShowPopup();
  gToolkit.Pages.CurrentFocus = Descriptor;
  PlaceDropPopupUnder(popup, button);
}

}  // namespace

EFI_STATUS OnHotKeysButton(NodeDescriptor *Descriptor, VOID *Detail) {
  return TipOrAction(Descriptor, Detail, kHotKeysTip, TipPlace::MovedLeft, [] { ShowHotKeyHelp(0, 0, 0); });
}

EFI_STATUS OnSearchButton(NodeDescriptor *Descriptor, VOID *Detail) {
  return TipOrAction(Descriptor, Detail, kSearchTip, TipPlace::MovedLeft, [] { OpenSearchPage(0, 0, 0); });
}

EFI_STATUS OnLanguageButton(NodeDescriptor *Descriptor, VOID *Detail) {
  return TipOrAction(Descriptor, Detail, kLanguageTip, TipPlace::OnlyWhereItFits,
                     [&] { OpenUnderButton(Descriptor, ShowLanguagePopup); });
}

EFI_STATUS OnLumexButton(NodeDescriptor *Descriptor, VOID *Detail) {
  return TipOrAction(Descriptor, Detail, kLumexTip, TipPlace::LeftOfButton,
                     [&] { OpenUnderButton(Descriptor, ShowLedPopup); });
}

EFI_STATUS OnFavoritesButton(NodeDescriptor *Descriptor, VOID *Detail) {
  return TipOrAction(Descriptor, Detail, kFavoritesTip, TipPlace::OnlyWhereItFits, [] { ShowFavoritesPage(0, 0, 0); });
}

EFI_STATUS OnFanButton(NodeDescriptor *Descriptor, VOID *Detail) {
  return TipOrAction(Descriptor, Detail, kFanTip, TipPlace::MovedLeft, [] { OpenFanTuningPage(); });
}

// The pointer on the button raises the FAQ box of the button's page (the frame's or the
// dashboard's), leaving it sends the box back; a press shows it.
EFI_STATUS OnFaqButton(NodeDescriptor *Descriptor, VOID *Detail) {
  const BOOLEAN dashboard = IsDashboardFaqButton(Descriptor);
  UINT16 hover = 0;
  if (HoverDetail(Detail, &hover)) {
    if (dashboard)
      RaiseDashboardFaq(hover == 0);
    else
      RaiseFaqBox(hover == 0);
    return EFI_SUCCESS;
  }
  if (dashboard) {
    gToolkit.Pages.CurrentFocus = Descriptor;
    ShowDashboardFaq();
  } else {
    ShowFaqBox();
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnLastModifiedButton(NodeDescriptor *, VOID *Detail) {
  if (Detail == nullptr) ShowLastModifiedPopup();
  return EFI_SUCCESS;
}

EFI_STATUS OnDashboardButton(NodeDescriptor *, VOID *Detail) {
  if (Detail == nullptr) EnterDashboard();
  return EFI_SUCCESS;
}

EFI_STATUS OnClockLabel(NodeDescriptor *, VOID *Detail) {
  if (Detail == nullptr) OpenDateTimeDialog();
  return EFI_SUCCESS;
}

// The frame's focused item is the one it shows focused again when the dashboard is left.
VOID EnterDashboard() {
  NodeDescriptor *focused = FocusedItemDescriptor();
  gPages.Frame.DashboardReturnFocus = focused != nullptr ? focused : gToolkit.Pages.CurrentFocus;
  ShowDashboard(0);
}

UINTN ToggleDashboard(UINTN, UINTN, UINTN) {
  const LayoutNode *shown = gToolkit.Pages.ShownRoot;
  if (shown == nullptr) return 0;
  if (shown == AdvancedFrameRoot()) {
    EnterDashboard();
  } else if (shown == DashboardRoot()) {
    gToolkit.Pages.CurrentFocus = gPages.Frame.DashboardReturnFocus;
    LeaveDashboard();
  }
  return 0;
}

}  // namespace vexo::pages
