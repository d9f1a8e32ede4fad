// The board's fan driver: at every boot it publishes what it knows of the fan headers (the
// calibration it measured, which headers take PWM) and programs the fan chip and the PWM/DC
// GPIO bits from the stored "TavoFan" and "TavoFanConfig" settings.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::board {

EFI_STATUS StartBoardFans(EFI_SYSTEM_TABLE *SystemTable);

}  // namespace vexo::board
