// The confirmations of the graphical setup's exits and value operations: each fills the message
// box with its preset and action code and shows it (the current page stays what it was).
// AskSaveAndExit, AskExitWithoutSaving and AskResetWithoutSaving are the engine's action
// requests' (engine/cache/PendingCacheNeeds.h).
#pragma once

#include <uefi/Uefi.h>

#include <span>

#include "toolkit/nodes/PageNeeds.h"

namespace vexo::pages {

VOID AskSaveSetupValues();
VOID AskLoadPreviousValues();
VOID AskLoadOptimizedDefaults();
VOID AskSaveUserDefaults();
VOID AskRestoreUserDefaults();
// F10 and the dashboard's Save & Exit: the dashboard's boot order into the cache, then the save
// confirmation on the frame or the dashboard.
VOID AskSaveChanges();
// The save confirmation built again and shown with its Ok button focused.
VOID ShowSaveChangesPage();

// The setup's special exit items: the question id an item's condition tests, and its routine.
struct ExitItem {
  UINT64 Id;  // kExitItemEnd ends the table
  toolkit::ExitItemHandler Handler;
};
inline constexpr UINT64 kExitItemEnd = 0xFF;
std::span<const ExitItem> ExitItemTable();

// True while the advanced frame or the dashboard is the page shown.
BOOLEAN IsFrameShown();
BOOLEAN IsDashboardShown();

}  // namespace vexo::pages
