/*
 * Chains the reset routines of the option lists, hot keys, shell notifications, boot menu and
 * legacy state, so one call covers them.
 */
#include "boot/options/BootOptionsState.h"

#include "boot/legacy/LegacyState.h"
#include "boot/options/BootMenu.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/KeyOptions.h"
#include "boot/options/ShellStartEvents.h"

namespace vexo {

VOID ResetBootOptionsState() {
  ResetBootOptionListState();
  ResetHotKeyState();
  ResetShellStartState();
  ResetBootMenuState();
  ResetLegacyState();
}

}  // namespace vexo
