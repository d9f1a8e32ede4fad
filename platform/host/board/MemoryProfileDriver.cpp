// The memory driver's overclocking profiles: which of the two the modules carry, which one is
// selected (0 or 1, 0xFF none), and the selected one's name inline after the routines.
#include <algorithm>

#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

void ShowName(BoardHardware &board) {
  const std::u16string name = board.profileSelection < 2 ? board.options.profileNames[board.profileSelection]
                                                         : std::u16string(u"Disabled");
  std::fill(std::begin(board.profile.ProfileName), std::end(board.profile.ProfileName), 0);
  std::copy_n(name.begin(), std::min(name.size(), MEMORY_PROFILE_NAME_CHARS - 1), board.profile.ProfileName);
}

UINT8 EFIAPI GetState() {
  BoardHardware *board = BoardHardware::Current();
  return board ? (UINT8)(board->options.profileState & 3) : 0;
}

// Option 0 is the first available profile, 1 the second; any other option selects none.
EFI_STATUS EFIAPI Select(UINT8 Option) {
  BoardHardware *board = BoardHardware::Current();
  if (board == nullptr) return EFI_NOT_READY;
  const UINT8 state = board->options.profileState & 3;
  UINT8 selection = 0xFF;
  if (state == 3 && Option < 2) selection = Option;
  if ((state == 1 || state == 2) && Option == 0) selection = (UINT8)(state - 1);
  board->profileSelection = selection;
  ShowName(*board);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetSelection(UINT8 *Selection) {
  if (Selection == nullptr) return EFI_INVALID_PARAMETER;
  BoardHardware *board = BoardHardware::Current();
  if (board == nullptr) return EFI_NOT_READY;
  *Selection = board->profileSelection;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallMemoryProfile(BoardHardware &board) {
  board.profile.GetState = GetState;
  board.profile.Select = Select;
  board.profile.GetSelection = GetSelection;
  ShowName(board);
  return InstallOnNewHandle(board.platform, MEMORY_PROFILE_PROTOCOL_GUID, &board.profile);
}

}  // namespace vexo::host
