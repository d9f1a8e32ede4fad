// The board's fan driver: at every boot it publishes what it knows of the fan headers (the
// calibration it measured, which headers take PWM) and programs the fan chip and the PWM/DC
// GPIO bits from the stored "TavoFan" and "TavoFanConfig" settings. While setup runs, a fan
// setting changed on the Monitor tab reprograms that header from setup's working copies.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::board {

EFI_STATUS StartBoardFans(EFI_SYSTEM_TABLE *SystemTable);
// Header Fan + 1 (block Fan, 0-3) from the working copies setup's variable access hands out;
// EFI_NOT_FOUND without them or the fan chip.
EFI_STATUS ProgramBoardFanFromSetup(EFI_SYSTEM_TABLE *SystemTable, UINT16 Fan);

}  // namespace vexo::board
