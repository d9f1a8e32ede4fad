// The fan controller's protocol over the board's fan chip.
#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

// Fills the table's first four slots, so calling one of them returns an error instead of jumping
// through a null pointer.
EFI_STATUS EFIAPI Unused(FAN_HARDWARE_PROTOCOL *) { return EFI_UNSUPPORTED; }

EFI_STATUS EFIAPI ReadRegister(UINT8 Bank, UINT8 Register, UINT8 *Value) {
  BoardHardware *board = BoardHardware::Current();
  // The board comes from Current() because the call passes no instance. Both checks come before
  // the chip is read, so a refused call leaves the caller's byte as it was.
  if (board == nullptr || Value == nullptr) return EFI_INVALID_PARAMETER;
  *Value = board->fans.Read(Bank, Register);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteRegister(UINT8 Bank, UINT8 Register, UINT8 Value) {
  BoardHardware *board = BoardHardware::Current();
  if (board == nullptr) return EFI_INVALID_PARAMETER;
  board->fans.WriteRegister(Bank, Register, Value);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallFanHardware(BoardHardware &board) {
  board.fanHardware = {Unused, Unused, Unused, Unused, ReadRegister, WriteRegister};
  // The handle gets a pointer into board, so board must stay in place while the protocol is in
  // use.
  return InstallOnNewHandle(board.platform, FAN_HARDWARE_PROTOCOL_GUID, &board.fanHardware);
}

}  // namespace vexo::host
