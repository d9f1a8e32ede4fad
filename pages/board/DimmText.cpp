// GetDimmText: one line per DIMM slot, its label and the module the SPD names.
#include <uefi/MemorySpd.h>

#include <array>

#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/BoardText.h"

namespace vexo::pages {
namespace {

constexpr std::array<const CHAR16 *, 4> kSlotLabels = {u"DIMM_A1", u"DIMM_A2", u"DIMM_B1", u"DIMM_B2"};

}  // namespace

EFI_STATUS EFIAPI GetDimmText(UINTN Slot, CHAR16 **Text) {
  if (Text == nullptr || Slot >= kSlotLabels.size()) return EFI_INVALID_PARAMETER;
  if (*Text != nullptr) return EFI_SUCCESS;  // built once
  EFI_STATUS status = RenewBoardText(Text);
  if (EFI_ERROR(status)) return status;
  CHAR16 *text = *Text;
  AppendBoardText(text, u"%s%s: %s", kLabelColor, kSlotLabels[Slot], kValueColor);
  auto *spd = static_cast<MEMORY_SPD_PROTOCOL *>(LocateBoardProtocol(MEMORY_SPD_PROTOCOL_GUID));
  if (spd == nullptr || spd->GetModule == nullptr) return EFI_SUCCESS;
  MEMORY_SPD_RECORD record{};
  if (EFI_ERROR(spd->GetModule((UINT8)Slot, &record))) {
    AppendBoardText(text, u"N/A");
    return EFI_SUCCESS;
  }
  record.Text[MEMORY_SPD_TEXT_CHARS - 1] = 0;  // the module text ends inside its 104 bytes
  AppendBoardText(text, u"%s %dMB %dMHz", record.Text, record.SizeMb, record.SpeedMhz);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
