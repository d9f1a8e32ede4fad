// Before a reset from setup: the board's flag, bit 1 of extended CMOS byte 0x84, is cleared.
#include <uefi/BoardBus.h>

#include "engine/core/BoardBusAccess.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr UINT8 kBoardFlagsIndex = 0x84;
constexpr UINT8 kResetFlagClearMask = 0xFD;

}  // namespace

VOID ClearCmosResetFlag() {
  IoWrite8(BOARD_PORT_CMOS_EXT_INDEX, kBoardFlagsIndex);
  const UINT8 value = IoRead8(BOARD_PORT_CMOS_EXT_DATA);
  IoWrite8(BOARD_PORT_CMOS_EXT_DATA, value & kResetFlagClearMask);
}

}  // namespace vexo
