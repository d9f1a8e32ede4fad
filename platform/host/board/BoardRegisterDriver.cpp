// The board controller: a byte per register number; unknown registers are refused.
#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

// Accepts only the interface embedded in the current board. A pointer from another platform's
// board gives nullptr, and so does a call while no board is current.
BoardHardware *Owner(BOARD_REGISTER_PROTOCOL *This) {
  BoardHardware *board = BoardHardware::Current();
  return board != nullptr && This == &board->registers ? board : nullptr;
}

EFI_STATUS EFIAPI WriteRegister(BOARD_REGISTER_PROTOCOL *This, UINT32 Register, UINT8 Value) {
  BoardHardware *board = Owner(This);
  if (board == nullptr) return EFI_INVALID_PARAMETER;
  // Looks the register up instead of indexing the map, which would create a missing entry; a write
  // therefore never changes what GetCount reports.
  auto it = board->options.registers.find(Register);
  if (it == board->options.registers.end()) return EFI_NOT_FOUND;
  // Lands in the board's own copy of the options, where ReadRegister finds it.
  it->second = Value;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ReadRegister(BOARD_REGISTER_PROTOCOL *This, UINT32 Register, UINT8 *Value) {
  BoardHardware *board = Owner(This);
  if (board == nullptr || Value == nullptr) return EFI_INVALID_PARAMETER;
  auto it = board->options.registers.find(Register);
  // An unknown register leaves the caller's Value untouched.
  if (it == board->options.registers.end()) return EFI_NOT_FOUND;
  *Value = it->second;
  return EFI_SUCCESS;
}

// Counts entries, not the highest number: registers 2 and 0x40 give 2.
EFI_STATUS EFIAPI GetCount(BOARD_REGISTER_PROTOCOL *This, UINT32 *Count) {
  BoardHardware *board = Owner(This);
  if (board == nullptr || Count == nullptr) return EFI_INVALID_PARAMETER;
  *Count = (UINT32)board->options.registers.size();
  return EFI_SUCCESS;
}

// The controller answers once it is powered, which on this board it always is.
EFI_STATUS EFIAPI Open(BOARD_REGISTER_PROTOCOL *This, UINT8 *Ready) {
  if (Owner(This) == nullptr || Ready == nullptr) return EFI_INVALID_PARAMETER;
  *Ready = 1;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallBoardRegisters(BoardHardware &board) {
  // Filled by position, so the order must match the protocol's members. WriteRegister serves both
  // the first and the fourth slot.
  board.registers = {WriteRegister, ReadRegister, GetCount, WriteRegister, Open};
  return InstallOnNewHandle(board.platform, BOARD_REGISTER_PROTOCOL_GUID, &board.registers);
}

}  // namespace vexo::host
