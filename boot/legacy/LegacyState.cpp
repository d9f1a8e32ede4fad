/*
 * Holds the one shared legacy state and restores its defaults.
 */
#include "boot/legacy/LegacyState.h"

namespace vexo {

LegacyState gLegacy;

VOID ResetLegacyState() { gLegacy = {}; }

}  // namespace vexo
