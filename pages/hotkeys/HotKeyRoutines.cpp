/*
 * Routines for the function keys, which ignore their three arguments and return 0. The load and
 * help keys do nothing unless a page they serve is shown, while Esc falls back to showing the
 * current page again.
 */
#include "pages/hotkeys/HotKeyRoutines.h"

#include "engine/text/MessageBoxPresets.h"
#include "pages/dialogs/DialogPresets.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::pages {

UINTN OnLoadPreviousHotKey(UINTN, UINTN, UINTN) {
  if (IsFrameShown()) AskLoadPreviousValues();
  return 0;
}

UINTN OnLoadDefaultsHotKey(UINTN, UINTN, UINTN) {
  if (IsFrameShown() || IsDashboardShown()) AskLoadOptimizedDefaults();
  return 0;
}

UINTN ShowHotKeyHelp(UINTN, UINTN, UINTN) {
  if (IsFrameShown()) ShowMessageBoxAction(kHotKeyHelpTemplate, kActionBackToPage);
  return 0;
}

UINTN AskExitDiscard(UINTN, UINTN, UINTN) {
  if (IsFrameShown()) {
    ShowMessageBoxAction(PresetTemplate(MessageBoxPreset::ExitWithoutSaving), kActionDiscardToStartPage);
    // Without this return, ShowPage below would run right after the box was raised.
    return 0;
  }
  const toolkit::PageState &pages = toolkit::gToolkit.Pages;
  toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
  return 0;
}

// Unlike its neighbours, it makes no page test of its own before asking.
UINTN OnSaveChangesHotKey(UINTN, UINTN, UINTN) {
  AskSaveChanges();
  return 0;
}

UINTN IgnoreHotKey(UINTN, UINTN, UINTN) { return 0; }

}  // namespace vexo::pages
