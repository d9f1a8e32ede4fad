// Key#### data: bounded parsing and the shift state its modifier bits ask for.
#include <uefi/LoadOption.h>

#include "boot/options/KeyOptions.h"
#include "lib/ByteReader.h"

namespace vexo {
namespace {

// One modifier bit of KeyData and the shift-state bits it turns into. Where a modifier has a left
// and a right key, both bits are set, because KeyData does not tell the sides apart.
struct ModifierMapping {
  UINT32 KeyDataBit;
  UINT32 ShiftBits;
};
constexpr ModifierMapping kModifierMap[] = {
    {EFI_KEY_OPTION_SHIFT_PRESSED, EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED},
    {EFI_KEY_OPTION_CONTROL_PRESSED, EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_CONTROL_PRESSED},
    {EFI_KEY_OPTION_ALT_PRESSED, EFI_RIGHT_ALT_PRESSED | EFI_LEFT_ALT_PRESSED},
    {EFI_KEY_OPTION_LOGO_PRESSED, EFI_RIGHT_LOGO_PRESSED | EFI_LEFT_LOGO_PRESSED},
    {EFI_KEY_OPTION_MENU_PRESSED, EFI_MENU_KEY_PRESSED},
    {EFI_KEY_OPTION_SYSREQ_PRESSED, EFI_SYS_REQ_PRESSED},
};

}  // namespace

UINT32 KeyDataToShiftState(UINT32 KeyData) {
  // The valid bit is set even when no modifier is asked for, so the result is never 0.
  UINT32 state = EFI_SHIFT_STATE_VALID;
  for (const ModifierMapping &m : kModifierMap) {
    if (KeyData & m.KeyDataBit) state |= m.ShiftBits;
  }
  return state;
}

EFI_STATUS ParseKeyOption(const VOID *Data, UINTN Size, KeyOptionData *Out) {
  ByteReader reader(Data, Size);
  EFI_KEY_OPTION_HEAD head{};
  if (Out == nullptr || !reader.Read(&head)) return EFI_INVALID_PARAMETER;
  *Out = {};
  Out->KeyData = head.KeyData;
  Out->BootOptionCrc = head.BootOptionCrc;
  Out->BootOption = head.BootOption;
  Out->KeyCount = (head.KeyData & EFI_KEY_OPTION_INPUT_KEY_COUNT_MASK) >> EFI_KEY_OPTION_INPUT_KEY_COUNT_SHIFT;
  // Checked before the key count is judged, so truncated data is reported as invalid even when it
  // announces two or three keys.
  if (reader.Remaining() < Out->KeyCount * sizeof(EFI_INPUT_KEY)) return EFI_INVALID_PARAMETER;
  if (Out->KeyCount > 1) return EFI_UNSUPPORTED;
  // The result needs no check, as the size test above has covered this key. With a count of 0 Key
  // stays zeroed and the parse still succeeds.
  if (Out->KeyCount == 1) reader.Read(&Out->Key);
  return EFI_SUCCESS;
}

}  // namespace vexo
