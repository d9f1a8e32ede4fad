// Module state of the boot-event hooks; ResetBootEventState() returns it to the load values.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/MainFormSet.h"

namespace vexo {

struct BoardEfiBootProtocol;
struct MultiHashProtocol;
struct PostManagerProtocol;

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
  PostManagerProtocol *TemplateBoxPostManager = nullptr;  // located on the first template box
};
extern BootEventState gBootEvents;
VOID ResetBootEventState();

// "Setup" byte 426: the CSM state in force (1 enabled, 2 disabled).
inline constexpr UINTN kCsmState = 426;
inline constexpr UINT8 kCsmEnabled = 1;
inline constexpr UINT8 kCsmDisabled = 2;

// A variable's bytes into Buffer (exactly Size of them); false when it cannot be read so.
bool ReadFixedVariable(const CHAR16 *Name, const EFI_GUID &Guid, VOID *Buffer, UINTN Size);
bool VariableExists(const CHAR16 *Name, const EFI_GUID &Guid);
VOID DeleteVariable(const CHAR16 *Name, const EFI_GUID &Guid);

}  // namespace vexo
