// The per-drive hard-disk security protocol of the storage drivers (ATA security feature set
// or its equivalent): status, passwords, unlock and freeze of one drive.
#pragma once

#include <cstddef>

#include "Tables.h"

inline constexpr EFI_GUID HDD_SECURITY_PROTOCOL_GUID = {
    0xf4f63529, 0x281e, 0x4040, {0xa3, 0x13, 0xc1, 0xd6, 0x76, 0x63, 0x84, 0xbe}};

// Bits of the security status word.
inline constexpr UINT16 HDD_SECURITY_SUPPORTED = 0x0001;
inline constexpr UINT16 HDD_SECURITY_ENABLED = 0x0002;  // a user password is set
inline constexpr UINT16 HDD_SECURITY_LOCKED = 0x0004;
inline constexpr UINT16 HDD_SECURITY_FROZEN = 0x0008;
inline constexpr UINT16 HDD_SECURITY_COUNT_EXPIRED = 0x0010;  // password attempts used up

// Bits of the password flags.
inline constexpr UINT32 HDD_PASSWORD_FLAG_MASTER_USABLE = 1u << 16;
inline constexpr UINT32 HDD_PASSWORD_FLAG_BIT17 = 1u << 17;

inline constexpr UINT16 HDD_USER_PASSWORD = 0;
inline constexpr UINT16 HDD_MASTER_PASSWORD = 1;
inline constexpr UINTN HDD_PASSWORD_BYTES = 33;  // 8-bit characters, zero-padded

enum class HddBusKind : UINT32 { Ide = 0, Ahci = 1, Nvme = 2 };

struct HDD_SECURITY_PROTOCOL;

typedef EFI_STATUS(EFIAPI *HDD_RETURN_SECURITY_STATUS)(HDD_SECURITY_PROTOCOL *This, UINT16 *Status);
typedef EFI_STATUS(EFIAPI *HDD_SET_PASSWORD)(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password,
                                             UINT16 Revision);
typedef EFI_STATUS(EFIAPI *HDD_UNLOCK_PASSWORD)(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password);
typedef EFI_STATUS(EFIAPI *HDD_DISABLE_PASSWORD)(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password);
typedef EFI_STATUS(EFIAPI *HDD_FREEZE_LOCK)(HDD_SECURITY_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *HDD_RETURN_PASSWORD_FLAGS)(HDD_SECURITY_PROTOCOL *This, UINT32 *Flags);

struct HDD_SECURITY_PROTOCOL {
  HDD_RETURN_SECURITY_STATUS ReturnSecurityStatus;
  HDD_SET_PASSWORD SetPassword;
  HDD_UNLOCK_PASSWORD Unlock;
  HDD_DISABLE_PASSWORD DisablePassword;
  HDD_FREEZE_LOCK FreezeLock;
  VOID *Reserved5;
  HDD_RETURN_PASSWORD_FLAGS ReturnPasswordFlags;
  UINT32 BusKind;  // HddBusKind
  CHAR16 ModelName[40];  // not necessarily terminated
  VOID *DriveCountAddress;  // filled by the consumer that lists the drives
  VOID *DriveListAddress;
};
static_assert(offsetof(HDD_SECURITY_PROTOCOL, ReturnPasswordFlags) == 6 * sizeof(VOID *));
static_assert(offsetof(HDD_SECURITY_PROTOCOL, BusKind) == 56);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, ModelName) == 60);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, DriveCountAddress) == 144);
static_assert(sizeof(HDD_SECURITY_PROTOCOL) == 160);

// Protocol-notify groups around the drives' security.
inline constexpr EFI_GUID HDD_SECURITY_READY_GUID = {
    0xad77ae29, 0x4c20, 0x4fdd, {0x85, 0x04, 0x81, 0x76, 0x61, 0x9b, 0x67, 0x6a}};
inline constexpr EFI_GUID HDD_UNLOCK_PROMPT_START_GUID = {
    0x8e8d584a, 0x6e32, 0x44bf, {0xb9, 0x6e, 0x1d, 0x27, 0x07, 0xc4, 0xeb, 0x5c}};
inline constexpr EFI_GUID HDD_UNLOCK_PROMPT_END_GUID = {
    0xe22af903, 0xfd6f, 0x4d22, {0x94, 0xce, 0xf8, 0x49, 0xc6, 0x14, 0xc3, 0x45}};
inline constexpr EFI_GUID HDD_SECURITY_PROCESSED_GUID = {
    0x1fd29be6, 0x70d0, 0x42a4, {0xa6, 0xe7, 0xe5, 0xd1, 0x0e, 0x6a, 0xc3, 0x76}};
inline constexpr EFI_GUID HDD_PROMPTS_DONE_GUID = {
    0x6de538e4, 0xe391, 0x4881, {0x80, 0x6c, 0xc8, 0xf9, 0x66, 0xfb, 0xee, 0x35}};
