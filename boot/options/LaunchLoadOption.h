// Starting boot options: the one launch routine every boot goes through, and the entries
// that find what to launch (a boot option, a boot-menu entry, a firmware-volume file, a file
// on any file system).
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/StatusCode.h>

#include <vector>

namespace vexo {

// Launch flag: 1 reports error status codes on failure (boot options and menu entries), 0 is silent.
inline constexpr UINT8 kLaunchSilent = 0;
inline constexpr UINT8 kLaunchReportErrors = 1;

inline constexpr EFI_STATUS_CODE_VALUE kLaunchProgressCode = 0x03051001;
// Signalled (protocol notifications) just before an EFI image is started.
inline constexpr EFI_GUID kBeforeImageStartGroup = {
    0x3677770f, 0xefb2, 0x43b2, {0xb8, 0xae, 0xb3, 0x02, 0xe9, 0x60, 0x48, 0x82}};
inline constexpr EFI_STATUS_CODE_VALUE kNoImageErrorCode = 0x03051002;
inline constexpr EFI_STATUS_CODE_VALUE kImageFailedErrorCode = 0x03051003;

inline constexpr const CHAR16 *kRemovableMediaLoader = u"\\EFI\\BOOT\\BOOTX64.EFI";

// Announces the boot (ready-to-boot group, progress code, drive freeze), runs the boot hooks,
// and boots Path: a legacy path through the Legacy BIOS protocol, an EFI path by LoadImage
// (boot policy TRUE) with the short-form expansion and the removable-media fall-back, started
// with OptionalData as its load options. The launch's status.
EFI_STATUS LaunchLoadOption(const EFI_DEVICE_PATH_PROTOCOL *Path, VOID *OptionalData, UINT32 OptionalDataSize,
                            UINT8 LaunchFlag);

// Boots Boot#### Number with "BootCurrent" set while it runs; OrderTail (Count entries, may be
// NULL) sets the legacy priorities. EFI_NOT_FOUND when the option is not in the boot list.
EFI_STATUS LaunchBootOption(UINT16 Number, const UINT16 *OrderTail, UINTN Count);

// Boots boot-menu entry Entry (list order). EFI_NOT_FOUND for an empty list,
// EFI_OUT_OF_RESOURCES beyond the last entry, EFI_UNSUPPORTED when legacy priorities fail.
EFI_STATUS LaunchBootMenuEntry(UINT16 Entry, UINT8 Ignored);

// Boots the file FileName from each firmware volume in turn until one succeeds.
EFI_STATUS LaunchFirmwareVolumeFile(const EFI_GUID *FileName);
// Boots FilePath from each file system in turn until one succeeds.
EFI_STATUS LaunchFileOnAnyFileSystem(const CHAR16 *FilePath);

// The full path of a short-form hard-drive path: the partition handle's path joined with the
// rest of the short path; empty when no partition matches.
std::vector<UINT8> ExpandHardDriveShortFormPath(const EFI_DEVICE_PATH_PROTOCOL *ShortPath);

// For a path that begins with a USB class or USB WWID node: the file-system handle of a
// matching USB device on which the removable-media loader loads; nullptr when none.
EFI_HANDLE ResolveUsbShortForm(const EFI_DEVICE_PATH_PROTOCOL *Path);

}  // namespace vexo
