// The memory driver's view of the modules' SPD, slot by slot.
#include <algorithm>

#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

EFI_STATUS EFIAPI GetModule(UINT8 Slot, MEMORY_SPD_RECORD *Record) {
  if (Record == nullptr) return EFI_INVALID_PARAMETER;
  BoardHardware *board = BoardHardware::Current();
  // A slot number past the list is a bad parameter, while a listed slot with no module gives
  // EFI_NOT_FOUND below, so a caller can tell the end of the slots from an empty one.
  if (board == nullptr || Slot >= board->options.dimms.size()) return EFI_INVALID_PARAMETER;
  const auto &dimm = board->options.dimms[Slot];
  if (!dimm) return EFI_NOT_FOUND;
  *Record = {};
  // Longer text is cut one character short of the field, so the zero from the cleared record still
  // ends it.
  const size_t n = std::min(dimm->text.size(), MEMORY_SPD_TEXT_CHARS - 1);
  std::copy_n(dimm->text.begin(), n, Record->Text);
  Record->SizeMb = dimm->sizeMb;
  Record->SpeedMhz = dimm->speedMhz;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallMemorySpd(BoardHardware &board) {
  board.spd.GetModule = GetModule;
  return InstallOnNewHandle(board.platform, MEMORY_SPD_PROTOCOL_GUID, &board.spd);
}

}  // namespace vexo::host
