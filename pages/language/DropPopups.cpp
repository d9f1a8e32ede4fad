/*
 * Builds, shows, releases and places the two popups through one set of helpers, given the page
 * table and the state in gPages of the popup meant. Showing runs release, rebuild and ShowPage in
 * that order, so a node pointer kept from an earlier opening is dead after the next one. The root
 * goes back to the opener, which then places it under its button; it is null when there is no tree
 * to show.
 */
#include "pages/language/DropPopups.h"

#include "engine/core/SystemServices.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/language/DropPopupLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;

constexpr INT32 kGapBelowButton = 3;

// A tree of an earlier opening: the listeners let go of its views first, then it is freed.
VOID ReleasePopup(DropPopupState *Popup) {
  if (Popup->Page.Root() != nullptr && Popup->Page.Root()->Widget != nullptr) {
    if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) {
      toolkit::ClearFocusChainInListeners(manager);
      toolkit::ResetHoverInListeners(manager);
    }
  }
  ReleaseStaticPage(&Popup->Page);
  FreeListTexts(&Popup->Items);
}

VOID BuildPopup(const StaticPageTable &Table, DropPopupState *Popup, const CHAR16 *Name) {
  const EFI_STATUS status = RebuildStaticPage(Table, &Popup->Page, nullptr);
  // A failed build is only logged; callers learn of it from a null Root().
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"%s popup not built: %r\n", Name, status);
}

toolkit::LayoutNode *ShowPopup(const StaticPageTable &Table, DropPopupState *Popup, const CHAR16 *Name) {
  ReleasePopup(Popup);
  BuildPopup(Table, Popup, Name);
  toolkit::LayoutNode *root = Popup->Page.Root();
  // No focus named: the list takes it.
  if (root != nullptr) toolkit::ShowPage(root, nullptr);
  return root;
}

}  // namespace

VOID BuildLanguagePage() { BuildPopup(LanguagePageTable(), &gPages.Language, u"Language"); }
VOID BuildLedPage() { BuildPopup(LedPageTable(), &gPages.Led, u"Lighting"); }

VOID ReleaseDropPopups() {
  ReleasePopup(&gPages.Language);
  ReleasePopup(&gPages.Led);
}

toolkit::LayoutNode *LanguagePopupRoot() { return gPages.Language.Page.Root(); }
toolkit::LayoutNode *LedPopupRoot() { return gPages.Led.Page.Root(); }

toolkit::LayoutNode *ShowLanguagePopup() { return ShowPopup(LanguagePageTable(), &gPages.Language, u"Language"); }
toolkit::LayoutNode *ShowLedPopup() { return ShowPopup(LedPageTable(), &gPages.Led, u"Lighting"); }

VOID PlaceDropPopupUnder(toolkit::LayoutNode *Popup, toolkit::LayoutNode *Button) {
  // Nulls are accepted so that an opener can pass the result of ShowLedPopup() straight in, even
  // when no popup was built.
  if (Popup == nullptr || Popup->Widget == nullptr || Button == nullptr || Button->Widget == nullptr) return;
  toolkit::CView *view = Popup->Widget->GetView();
  toolkit::CView *button = Button->Widget->GetView();
  if (view == nullptr || button == nullptr) return;
  view->SetX(button->GetAbsoluteX());
  // A button at absolute y 40 with height 30 puts the popup at 40 + 30 + 3 = 73.
  view->SetY(button->GetAbsoluteY() + button->GetHeight() + kGapBelowButton);
}

}  // namespace vexo::pages
