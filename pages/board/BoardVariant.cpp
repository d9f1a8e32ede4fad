/*
 * Reads the board variant from a board register, tests the processor family through CPUID and
 * looks up the animation switch in the setup copy; the three functions are independent and keep no
 * state.
 */
#include "pages/board/BoardVariant.h"

#include <uefi/BoardRegister.h>

#include "engine/core/BoardBusAccess.h"
#include "pages/board/BoardInfoState.h"

namespace vexo::pages {
namespace {

constexpr UINTN kPageAnimationByte = 441;

}  // namespace

EFI_STATUS ReadBoardVariant(UINT8 *Variant, UINT8 *Flag) {
  if (Variant != nullptr) *Variant = 0;
  if (Flag != nullptr) *Flag = 0;
  auto *regs = static_cast<BOARD_REGISTER_PROTOCOL *>(LocateBoardProtocol(BOARD_REGISTER_PROTOCOL_GUID));
  if (regs == nullptr) return EFI_NOT_FOUND;
  if (regs->Read == nullptr) return EFI_UNSUPPORTED;
  UINT8 value = 0;
  EFI_STATUS status = regs->Read(regs, BOARD_REGISTER_VARIANT, &value);
  if (EFI_ERROR(status)) return status;
  // A register value of 0x83 gives Variant 3 and Flag 1.
  if (Variant != nullptr) *Variant = (UINT8)(value & 0x0F);
  if (Flag != nullptr) *Flag = (UINT8)(value >> 7);
  return EFI_SUCCESS;
}

BOOLEAN IsCpuFamilyMatch() {
  UINT32 eax = 0;
  AsmCpuid(0x80000001, &eax, nullptr, nullptr, nullptr);
  // The mask drops the stepping in bits 3-0, so 0x00800F82 matches as 0x800F80.
  return (eax & 0xFF0FF0) == 0x800F80;
}

BOOLEAN IsPageAnimationOn() {
  const UINT8 *setup = FindSetupCopy(kPageAnimationByte + 1);
  return setup != nullptr && setup[kPageAnimationByte] == 0;
}

}  // namespace vexo::pages
