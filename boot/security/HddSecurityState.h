// "IDESecDev": the hard-disk security page's record of the current drive (also cache entry
// 6), and the routines that list the drives and act on them.
#pragma once

#include <uefi/HddSecurity.h>
#include <uefi/Hii.h>
#include <uefi/Uefi.h>

#include <cstddef>

#include "boot/security/SecurityState.h"

namespace vexo {

inline constexpr EFI_GUID kHddSecurityStateGuid = {
    0x3dd0de67, 0x02d7, 0x4129, {0x91, 0x4a, 0x9f, 0x37, 0x7c, 0xc3, 0x4b, 0x0d}};
inline constexpr EFI_GUID kBoardItemControlGuid = {
    0x0024fd50, 0x3bc1, 0x436c, {0xbd, 0xdd, 0x2c, 0x92, 0x51, 0x5c, 0x12, 0x85}};
inline constexpr const CHAR16 *kHddSecurityStateName = u"IDESecDev";
inline constexpr const CHAR16 *kBoardItemControlName = u"SIBoardItemControl";
inline constexpr UINT32 kHddSecurityCacheIndex = 6;
inline constexpr UINT32 kUserPasswordQuestionOffset = 18;
inline constexpr UINTN kHddPasswordMaxChars = 32;

#pragma pack(push, 1)
struct HddSecurityState {
  UINT16 DriveCount;
  UINT16 Supported;
  UINT16 Enabled;
  UINT16 Locked;
  UINT16 Frozen;
  UINT16 FlagBit17;
  UINT16 MasterUsable;
  UINT16 NeedsPassword;      // locked, unlocked with the master password, or flag bit 17 clear
  UINT16 MasterQuestion;     // flag bit 16 when the board enables the master question
  UINT8 Questions[128];      // the page's password questions (user at offset 18)
};
#pragma pack(pop)
static_assert(sizeof(HddSecurityState) == 146);
static_assert(offsetof(HddSecurityState, NeedsPassword) == 14);
static_assert(offsetof(HddSecurityState, MasterQuestion) == 16);
static_assert(offsetof(HddSecurityState, Questions) == kUserPasswordQuestionOffset);

// Lists the drives (kept while the handle set is unchanged); the drive count.
UINT16 ListHddSecurityDevices();
HddDeviceRecord *GetHddDevice(UINTN Index);

// Member of HOOK_POST_START: watches for drives whose security is ready. Returns 0.
UINT8 RegisterHddSecurityNotify();
VOID EFIAPI OnHddSecurityReady(EFI_EVENT Event, VOID *Context);

VOID UnlockHddsAtBoot();
VOID PromptHddPassword(EFI_STRING_ID LabelId, HddDeviceRecord *Record);
// EFI_SUCCESS or EFI_ACCESS_DENIED; the 8-bit copy made for the drive is wiped at once.
EFI_STATUS UnlockHddWithPassword(const CHAR16 *Text, HddDeviceRecord *Record, BOOLEAN User);

// Sets (non-empty Text) or clears (empty Text) the user or master password of a drive. Once
// the drive has a password, Current must be the password of that kind. True on success.
BOOLEAN SetHddPassword(UINTN Index, const CHAR16 *Text, BOOLEAN User, const CHAR16 *Current);

VOID ReadHddSecurityState(HddSecurityState *State, UINT16 Index);
EFI_STRING_ID RefreshHddSecurityVariable(UINT16 Index);
VOID RefreshHddSecurityPage();

// The setup page's check of a typed drive password for the question at QuestionOffset of
// cache entry 6: the text is checked against the drive whatever the mode.
EFI_STATUS VerifyHddPasswordQuestion(UINT32 QuestionOffset, const CHAR16 *Text, UINT8 Mode);
// EFI_UNSUPPORTED when the question is not one of the drive page (the caller stores it as
// usual); otherwise the drive's password is set or cleared, and a refusal is EFI_ACCESS_DENIED.
EFI_STATUS SetHddPasswordQuestion(UINT32 VariableIndex, UINT32 QuestionOffset, const CHAR16 *Current,
                                  const CHAR16 *Text);

EFI_STATUS FreezeHddSecurity();

}  // namespace vexo
