// The profile worker another driver hands to the settings-profile page: it turns the current
// settings into a profile file's bytes and back; the page only stores and reads them whole.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Mode 0 (load): *Size and *Buffer hold a file's bytes; the result says whether they were taken.
// Mode 1 (save): the worker puts a new pool block with the profile bytes in *Buffer (the page
// frees it) and their count in *Size; the result is not used.
typedef INT64(EFIAPI *PROFILE_WORKER)(UINT64 Mode, UINT64 *Size, VOID **Buffer);

inline constexpr UINT64 kProfileLoad = 0;
inline constexpr UINT64 kProfileSave = 1;

inline constexpr INT64 kProfileLoaded = 0;
inline constexpr INT64 kProfileDamaged = -1;
inline constexpr INT64 kProfileOtherPlatform = -2;
inline constexpr INT64 kProfileOtherCpuFamily = -3;
inline constexpr INT64 kProfileOtherControlVersion = -4;

}  // namespace vexo
