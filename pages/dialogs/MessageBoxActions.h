// The message box's two button routines and the action codes its buttons carry: Ok performs
// the action, Cancel goes back to the page the action belongs to.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

enum MessageBoxAction : UINT32 {
  kActionSaveAndExit = 1,
  kActionExitWithoutSaving = 2,
  kActionSaveSetupValues = 3,
  kActionLoadPreviousValues = 4,
  kActionLoadOptimizedDefaults = 5,
  kActionSaveUserDefaults = 6,
  kActionRestoreUserDefaults = 7,
  kActionSaveAndReset = 9,
  kActionResetWithoutSaving = 10,
  kActionSaveBootOrder = 15,
  kActionDiscardToStartPage = 16,
  kActionClearPassword = 18,
  kActionRetryPassword = 19,
  kActionBackToPage = 20,
  kActionEmptyPopupList = 21,
  kActionModalAnswer = 22,
  kActionNoUser = 23,
  kActionBbsMenu = 24,
};

// Each takes the button's descriptor (all ones: none, nothing done) and reads the action code
// from its data block.
EFI_STATUS RunMessageBoxAction(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnMessageBoxCancel(toolkit::NodeDescriptor *Descriptor, VOID *Detail);

// When the dashboard is the current page: its tuning mode through the board and its boot order
// into the cache.
VOID ApplyDashboardChoices();
// The engine's save of every setup variable. A refused save keeps setup open: the engine's
// checks show their own box, failed writes get one here. The save's status.
EFI_STATUS SaveSettingsOrShowFailure();

// The current page, with the focus the advanced frame remembers when the frame is current.
VOID ShowCurrentPageAfterReload();

}  // namespace vexo::pages
