// What the save's action requests call in the graphical setup, which is not built yet. Each has
// a placeholder body in PendingCacheNeeds.cpp until its owner builds it.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// The graphical confirmations a driver's action request opens, and the refresh of the page.
VOID AskResetWithoutSaving();
VOID AskSaveAndExit();
VOID AskExitWithoutSaving();
// Closes the current engine form page (defined with the graphical pages' node code):
// EFI_SUCCESS when it selected the parent page or asked the quit question, EFI_NOT_FOUND
// without a current page.
EFI_STATUS RefreshCurrentEnginePage();

}  // namespace vexo
