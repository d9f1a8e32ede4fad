// What the save's action requests call in the graphical setup: the graphical confirmations
// (defined with the pages' dialog presets; the firmware build, which has no graphical setup,
// gives bodies that do nothing) and the close of the current engine page.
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
