// The boot and setup passwords of "OzrVynSetup": reading the variable, which passwords are
// set, the access level they grant and the boot-time and setup-entry checks.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

#include "boot/security/PasswordField.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/core/EngineVariable.h"

namespace vexo {

inline constexpr EFI_GUID kSystemAccessGuid = {
    0xe770bb69, 0xbcb4, 0x4d04, {0x9e, 0x97, 0x23, 0xff, 0x94, 0x56, 0xfe, 0xac}};
inline constexpr const CHAR16 *kEngineSetupVariableName = u"OzrVynSetup";
inline constexpr const CHAR16 *kSystemAccessName = u"SystemAccess";

#pragma pack(push, 1)
struct EngineSetupRecord {
  UINT8 UserPassword[kPasswordFieldBytes];
  UINT8 AdminPassword[kPasswordFieldBytes];
  UINT8 QuietBoot;
};
#pragma pack(pop)
static_assert(sizeof(EngineSetupRecord) == 81);
static_assert(offsetof(EngineSetupRecord, AdminPassword) == 40);
static_assert(offsetof(EngineSetupRecord, QuietBoot) == 80);

inline constexpr UINT8 kUserPasswordSet = 0x01;
inline constexpr UINT8 kAdminPasswordSet = 0x02;

enum class PromptMode : UINTN { Boot = 0, Setup = 1 };

// A copy of the engine's variable (caller frees): cache entry 5 when the cache holds it at
// 81 bytes, else the stored variable.
EFI_STATUS ReadEngineSetupVariable(UINT8 **Buffer, UINTN *Size);

// Bit 0 user password set, bit 1 administrator password set; 0 when the variable cannot be
// read or is not 81 bytes.
UINT8 PasswordsInstalled();

// Sets the access level (0 changes nothing) and mirrors it in "SystemAccess".
VOID SetSystemAccess(UINT8 Level);

// Replaces one password field of the variable (store and cache) by the tagged form of Text;
// the other bytes stay. A failure is returned and reported as an error debug line (without
// the text), since the old form stays accepted until the rewrite succeeds.
EFI_STATUS RewritePasswordField(UINTN FieldOffset, const CHAR16 *Text, UINTN TextChars);

// The boot-time check: 1 when a prompt was passed, else 0. A prompt whose tries all failed
// stops the boot.
UINT8 CheckBootPassword();
// Before the first setup screen: the administrator prompt, or full access without one.
VOID CheckSetupPassword();

// The text-screen prompt: the granted access level, 0 when every try failed.
UINT8 PasswordPrompt(PromptMode Mode, UINTN *Tries);

// The stop after a failed prompt: the boot goes no further; keys are read and dropped
// until the machine is reset (powered off when no key can arrive any more).
[[noreturn]] VOID StopBootAfterFailedPassword();

}  // namespace vexo
