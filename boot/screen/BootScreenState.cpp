/*
 * Holds the boot screen's shared state and resets it by plain assignment, freeing and uninstalling
 * nothing.
 */
#include "boot/screen/BootScreenState.h"

#include "boot/screen/BootLogoTable.h"

namespace vexo {

BootScreenState gBootScreen;

VOID ResetBootScreenState() {
  gBootScreen = BootScreenState{};
  gBootLogoTable = BootLogoTableState{};
}

}  // namespace vexo
