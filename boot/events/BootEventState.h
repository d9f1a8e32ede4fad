// Module state of the boot-event hooks; ResetBootEventState() returns it to the load values.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct BoardEfiBootProtocol;
struct MultiHashProtocol;

struct BootEventState {
  UINT8 CsmStateAtSetupEntry = 1;  // "Setup" byte 426 when setup was entered
  BOOLEAN ForceCsmPresent = FALSE;
  VOID *LegacyRsdpCopy = nullptr;  // where the RSDP was copied into the legacy region
  BOOLEAN ConsoleInputSignalled = FALSE;
  EFI_EVENT ConsoleInputWatch = nullptr;
  VOID *ConsoleInputRegistration = nullptr;
  VOID *CsmPolicyRegistration = nullptr;
  BoardEfiBootProtocol *EfiBoot = nullptr;
  MultiHashProtocol *Hash = nullptr;
};
extern BootEventState gBootEvents;
VOID ResetBootEventState();

inline constexpr EFI_GUID SETUP_VARIABLE_GUID = {
    0xec87d643, 0xeba4, 0x4bb5, {0xa1, 0xe5, 0x3f, 0x3e, 0x36, 0xb2, 0x0d, 0xa9}};
inline constexpr EFI_GUID MAIN_FORM_SET_GUID = {
    0x7b59104a, 0xc00d, 0x4158, {0x87, 0xff, 0xf0, 0x4d, 0x63, 0x96, 0xa9, 0x15}};
inline constexpr UINTN kSetupVariableSize = 443;

// A variable's bytes into Buffer (exactly Size of them); false when it cannot be read so.
bool ReadFixedVariable(const CHAR16 *Name, const EFI_GUID &Guid, VOID *Buffer, UINTN Size);
bool VariableExists(const CHAR16 *Name, const EFI_GUID &Guid);
VOID DeleteVariable(const CHAR16 *Name, const EFI_GUID &Guid);

}  // namespace vexo
