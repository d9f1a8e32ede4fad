// What the message box's buttons do by action code: the exits and value operations of the
// graphical setup, the modal answer, and the start screen's and password dialog's follow-ups.
#include "pages/dialogs/MessageBoxActions.h"

#include <uefi/GlobalVariable.h>

#include "boot/options/BootOptionServices.h"
#include "engine/cache/DefaultStores.h"
#include "engine/cache/SettingsStore.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/TuningMode.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/dialogs/PageSlots.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;
using toolkit::ResidentPage;

constexpr EFI_STRING_ID kErrorTitle = 71, kSubmitErrorText = 77;
constexpr UINT32 kBootOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kBootOrderCacheIndex = 7;

// The action code of a button's descriptor; FALSE for none (all ones) or no data block.
BOOLEAN ActionOf(NodeDescriptor *Descriptor, UINT32 *Action) {
  toolkit::StaticItemData *data = toolkit::StaticDataOf(Descriptor);
  if (data == nullptr) return FALSE;
  *Action = data->ActionCode;
  return TRUE;
}

// Only raises a flag: the calling routine still runs to its end, and the main loop stops
// afterwards.
VOID Quit() {
  if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) manager->QuitFlag = TRUE;
}

// Ends the modal loop alone, not the setup. RunMessageBox clears the flag once its loop has
// returned.
VOID EndModal() {
  if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) manager->ModalQuitFlag = TRUE;
}

// Showing a message box leaves CurrentPage untouched, so this returns to the page the box was
// opened over.
VOID ShowCurrentPage() {
  toolkit::PageState &pages = gToolkit.Pages;
  toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
}

VOID ShowRootOf(LayoutNode *Root) {
  if (Root != nullptr) toolkit::ShowPage(Root, toolkit::HasDescriptor(Root->Descriptor) ? Root->Descriptor : nullptr);
}

// The start page becomes the current page, focused on its root.
VOID GoToStartPage() {
  // Without a start page the user goes back to the current page rather than staying on the box.
  LayoutNode *start = ResidentRoot(ResidentPage::Start);
  if (start == nullptr) {
    ShowCurrentPage();
    return;
  }
  toolkit::PageState &pages = gToolkit.Pages;
  pages.CurrentPage = start;
  pages.CurrentFocus = toolkit::HasDescriptor(start->Descriptor) ? start->Descriptor : nullptr;
  toolkit::ShowPage(start, pages.CurrentFocus);
}

// The start page's order and the dashboard's choices are applied first so that the save includes
// them. A failed save returns to the page with neither the quit nor the reset flag set, which
// keeps the edits available for another try.
VOID SaveAndLeave(BOOLEAN Reset) {
  SaveStartPageOrder();
  ApplyDashboardChoices();
  if (EFI_ERROR(SaveSettingsOrShowFailure())) {
    ShowCurrentPage();
    return;
  }
  Quit();
  if (Reset) gResetOnExit = 1;
}

// gDisplayLanguage := the platform language in the store.
VOID ReadDisplayLanguageBack() {
  UINTN size = 0;
  auto *code = static_cast<CHAR8 *>(ReadVariableAlloc(u"PlatformLang", &EFI_GLOBAL_VARIABLE, nullptr, &size));
  // A variable that can't be read leaves the language in use unchanged.
  if (code == nullptr) return;
  auto &language = gHiiStrings.EngineLanguage;
  language.fill(0);
  // Stopping at i + 1 < size() keeps the last element zero, so even a value that fills the store's
  // buffer ends up terminated: a buffer of 8 would take at most 7 characters.
  for (UINTN i = 0; i < size && i + 1 < language.size() && code[i] != 0; ++i) language[i] = code[i];
  FreePoolBlock(code);
}

// gSavedLanguage := gDisplayLanguage.
VOID KeepSavedLanguage() {
  CHAR16 *saved = gToolkit.Session.EntryLanguageCode;
  constexpr UINTN room = sizeof(gToolkit.Session.EntryLanguageCode) / sizeof(CHAR16);
  const auto &language = gHiiStrings.EngineLanguage;
  // The cast through UINT8 widens without a sign, so a byte 0xE9 becomes 0x00E9 and not 0xFFE9.
  // Elements past the source are zeroed, which clears a longer old code.
  for (UINTN i = 0; i < room; ++i) saved[i] = i < language.size() ? (CHAR16)(UINT8)language[i] : 0;
}

VOID DiscardEdits() {
  // A pending reset is dropped only if nothing was saved in this session. After a Save Setup
  // Values, gChangesSaved is 1 and the reset stays requested, so the flag has to be tested before
  // it is cleared below.
  if (gChangesSaved == 0) gResetOnExit = 0;
  DiscardChanges(0, nullptr);
  toolkit::RefreshVisiblePages();
  gChangesSaved = 0;
}

VOID LoadOptimizedDefaults() {
  // RunLoadValueSet is handed to the hook as its routine, and the standard default copy is the set
  // to load.
  RunHook2(HookId::HOOK_LOAD_DEFAULTS, RunLoadValueSet, StandardDefaultCopy(), nullptr);
  SnapshotTuningBytes();
  LayoutNode *dashboard = DashboardRoot();
  if (dashboard != nullptr && gToolkit.Pages.CurrentPage == dashboard) {
    // An order edited before the defaults were loaded is dropped before the dashboard reloads, so
    // it can't be saved over them later.
    FreeAndClear(&gPages.DashboardBootOrder);
    gPages.DashboardBootOrderSize = 0;
    ReloadDashboardAfterDefaults();
  }
  toolkit::RefreshVisiblePages();
  ShowCurrentPageAfterReload();
}

// Writes the edited boot order, then reads the cache's copy of it back from the store so that a
// later save cannot write the old order; a failed write keeps the order being edited.
VOID SaveEditedBootOrder() {
  // With no edited order there is nothing to write, and the start page follows directly. A failed
  // write goes back to the boot page instead.
  if (gPages.DashboardBootOrder != nullptr) {
    const EFI_STATUS status =
        gRT->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                         kBootOrderAttributes, gPages.DashboardBootOrderSize, gPages.DashboardBootOrder);
    if (EFI_ERROR(status)) {
      ShowRootOf(ResidentRoot(ResidentPage::Boot));
      return;
    }
    FreeAndClear(&gPages.DashboardBootOrder);
    gPages.DashboardBootOrderSize = 0;
    RefreshWorkingCopy(kBootOrderCacheIndex);
  }
  GoToStartPage();
}

VOID RetryPassword() {
  // The typed text is cleared first so that the dialog opens empty for the next attempt.
  ClearPasswordDialogText();
  LayoutNode *dialog = ResidentRoot(ResidentPage::Password);
  if (dialog == nullptr) return;
  toolkit::SetPasswordDialogData(dialog, gToolkit.Pages.CurrentFocus);
  ShowRootOf(dialog);
}

VOID ClearQuestionPassword() {
  ClearBoundPassword();
  toolkit::PageState &pages = gToolkit.Pages;
  // The rows are refreshed before the page returns, since the question's password state has just
  // changed.
  if (pages.CurrentPage != nullptr) toolkit::RefreshPageRows(pages.CurrentPage, TRUE);
  ShowCurrentPage();
}

// Counts the box's routines that run, so that a tree rebuilt meanwhile keeps the widget whose
// routine this is.
struct RoutineScope {
  RoutineScope() { ++gPages.MessageBox.RoutineDepth; }
  ~RoutineScope() { --gPages.MessageBox.RoutineDepth; }
};

}  // namespace

VOID ApplyDashboardChoices() {
  LayoutNode *dashboard = DashboardRoot();
  // Tests CurrentPage and not the shown root, since during a box's routine the page shown is the
  // box itself.
  if (dashboard == nullptr || gToolkit.Pages.CurrentPage != dashboard) return;
  // A mode the board cannot store leaves the tuning as it was; the save goes on.
  const EFI_STATUS tuning = SetTuningMode(gPages.DashboardTuningMode);
  if (EFI_ERROR(tuning)) DebugPrint(kDebugError, u"Tuning mode not stored: %r\n", tuning);
  ApplyBootPriority();
}

EFI_STATUS SaveSettingsOrShowFailure() {
  const EFI_STATUS status = SaveAllSetupVariables();
  // The box appears only when particular variables failed; the caller gets the error status either
  // way. Its Ok-only layout rebuilds the message-box tree, which RoutineScope makes safe to do
  // while a button of the old tree is running.
  if (EFI_ERROR(status) && !gSettings.FailedIndexes.empty()) MessageBoxById(kErrorTitle, kSubmitErrorText, kMessageBoxOk, nullptr);
  return status;
}

EFI_STATUS RunMessageBoxAction(NodeDescriptor *Descriptor, VOID *) {
  UINT32 action = 0;
  if (!ActionOf(Descriptor, &action)) return EFI_SUCCESS;
  // Has to exist before the switch, as several actions below can rebuild the box that holds the
  // pressed button.
  const RoutineScope scope;
  switch (action) {
    case kActionSaveAndExit: SaveAndLeave(FALSE); break;
    case kActionSaveAndReset: SaveAndLeave(TRUE); break;
    case kActionExitWithoutSaving:
      DiscardEdits();
      Quit();
      break;
    case kActionSaveSetupValues:
      // The saved language and gChangesSaved move only after a successful save, so DiscardEdits
      // can rely on the flag.
      if (!EFI_ERROR(SaveSettingsOrShowFailure())) {
        KeepSavedLanguage();
        gChangesSaved = 1;
      }
      ShowCurrentPage();
      break;
    case kActionLoadPreviousValues:
      DiscardChanges(0, nullptr);
      // Brings the engine's language back to the stored one before the pages are refreshed, so
      // their texts are read in it.
      ReadDisplayLanguageBack();
      toolkit::RefreshAllPages();
      ShowCurrentPageAfterReload();
      break;
    case kActionLoadOptimizedDefaults: LoadOptimizedDefaults(); break;
    case kActionSaveUserDefaults:
      SaveUserDefaults();
      KeepSavedLanguage();
      ShowCurrentPage();
      break;
    case kActionRestoreUserDefaults:
      RestoreUserDefaults();
      toolkit::RefreshVisiblePages();
      ShowCurrentPageAfterReload();
      break;
    case kActionResetWithoutSaving:
      // Nothing is saved here; the reset flag is set outright, whatever was requested earlier.
      gResetOnExit = 1;
      gChangesSaved = 0;
      Quit();
      break;
    case kActionSaveBootOrder: SaveEditedBootOrder(); break;
    case kActionDiscardToStartPage:
      DiscardEdits();
      toolkit::CleanUpGuiOnExit();
      GoToStartPage();
      break;
    case kActionClearPassword: ClearQuestionPassword(); break;
    case kActionRetryPassword: RetryPassword(); break;
    case kActionBackToPage:
    case kActionEmptyPopupList:
    case kActionNoUser: ShowCurrentPage(); break;
    case kActionModalAnswer:
      // RunMessageBox reads this answer after its loop ends. The page is refreshed and shown only
      // if the rows were not already rebuilt.
      gPages.MessageBox.Answer = kAnswerOk;
      EndModal();
      if (!gToolkit.RowsRebuilt) {
        if (gToolkit.Pages.CurrentPage != nullptr) toolkit::RefreshPageRows(gToolkit.Pages.CurrentPage, TRUE);
        ShowCurrentPage();
      }
      break;
    case kActionBbsMenu: GoToStartPage(); break;
    // An unknown code (the text area's line-limit warning among them) launches nothing.
    default: ShowCurrentPage(); break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnMessageBoxCancel(NodeDescriptor *Descriptor, VOID *) {
  UINT32 action = 0;
  if (!ActionOf(Descriptor, &action)) return EFI_SUCCESS;
  const RoutineScope scope;
  switch (action) {
    // Declining to save the order returns to the boot page with the edited order still held.
    case kActionSaveBootOrder: ShowRootOf(ResidentRoot(ResidentPage::Boot)); break;
    case kActionBbsMenu: ShowRootOf(ResidentRoot(ResidentPage::BbsMenu)); break;
    case kActionModalAnswer:
      gPages.MessageBox.Answer = kAnswerCancel;
      EndModal();
      ShowCurrentPage();
      break;
    // Refusing to clear the password asks for it again rather than returning to the page.
    case kActionClearPassword: RetryPassword(); break;
    // These codes are listed although they share one result, because the default below leads to
    // the start page instead.
    case kActionSaveAndExit:
    case kActionExitWithoutSaving:
    case kActionSaveSetupValues:
    case kActionLoadPreviousValues:
    case kActionLoadOptimizedDefaults:
    case kActionSaveUserDefaults:
    case kActionRestoreUserDefaults:
    case kActionSaveAndReset:
    case kActionResetWithoutSaving:
    case kActionDiscardToStartPage:
    case kActionRetryPassword:
    case kActionBackToPage:
    case kActionEmptyPopupList:
    case kActionNoUser: ShowCurrentPage(); break;
    default: GoToStartPage(); break;
  }
  return EFI_SUCCESS;
}

VOID ShowCurrentPageAfterReload() {
  toolkit::PageState &pages = gToolkit.Pages;
  // The frame takes its remembered focus and other pages the current one. The null test keeps an
  // unset page from matching an unset frame root.
  const BOOLEAN frame = pages.CurrentPage != nullptr && pages.CurrentPage == pages.FrameRoot;
  toolkit::ShowPage(pages.CurrentPage, frame ? pages.RememberedFocus : pages.CurrentFocus);
}

}  // namespace vexo::pages
