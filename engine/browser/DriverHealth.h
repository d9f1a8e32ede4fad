// The driver-health pages: one row per driver with the Driver Health protocol, the controllers
// and children of the chosen driver with their status, and the action each status asks for.
// The boot-option launcher uses the same protocol to repair a boot device.
#pragma once

#include <uefi/DriverHealth.h>
#include <uefi/Uefi.h>

#include <vector>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

inline constexpr EFI_GUID kDriverHealthCountGuid = {
    0x58279c2d, 0xfb19, 0x466e, {0xb4, 0x2e, 0xcd, 0x43, 0x70, 0x16, 0xdc, 0x25}};
inline constexpr const CHAR16 *kDriverHealthCountName = u"DrvHealthCtrlCnt";

// Engine strings of the driver-health dialogs.
inline constexpr EFI_STRING_ID kDriverHealthTitleId = 123;
inline constexpr EFI_STRING_ID kReconnectPromptId = 124;
inline constexpr EFI_STRING_ID kRebootPromptId = 125;
inline constexpr UINTN kMaxHealthMessages = 15;

struct DriverHealthChild {
  EFI_HANDLE Controller = nullptr;
  EFI_HANDLE Child = nullptr;  // NULL: the controller's own status
  UINT32 Status = 0;           // last EFI_DRIVER_HEALTH_STATUS read
};

struct DriverHealthState {
  EFI_HANDLE CurrentDriver = nullptr;
  EFI_DRIVER_HEALTH_PROTOCOL *Current = nullptr;
  std::vector<DriverHealthChild> Children;  // in discovery order
  VOID *PostManager = nullptr;              // located once by HandleDriverHealthChild
};
extern DriverHealthState gDriverHealth;
VOID ResetDriverHealthState();

// The status text ("Healthy" ... "Reboot Required"); empty for a status outside the table.
const CHAR16 *DriverHealthStatusText(UINT32 Status);

// A new row label for the n-th driver with Driver Health (caller frees), or nullptr.
CHAR16 *GetDriverHealthEntryName(UINT16 N);
// Makes driver n the current one, rebuilds its controller list and writes its length to
// "DrvHealthCtrlCnt"; the status of SetVariable.
EFI_STATUS CountDriverHealthControllers(UINT16 N);
// A new row label for the entry (caller frees), or nullptr when its status cannot be read;
// the entry's status is refreshed.
CHAR16 *GetDriverHealthChildName(DriverHealthChild &Entry);
// Acts on the stored status of entry n: messages, repair, configuration form, reconnect, reboot.
VOID HandleDriverHealthChild(SetupControl *Control, UINT16 N);
// One message box with the texts of the first messages of a list ended by a NULL package list.
VOID ShowDriverHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE *List);

// EFI_SUCCESS when the controller of the path is healthy, after a repair when one was needed.
EFI_STATUS RepairBootDeviceHealth(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);
BOOLEAN IsManagedByDriverHealth(EFI_HANDLE Handle);
// TRUE when an agent that opened a protocol of Handle by driver or by child controller is
// Target or, recursively, has it below; the recursion is bounded by depth.
BOOLEAN IsOpenedByChildOf(EFI_HANDLE Handle, EFI_HANDLE Target);
inline constexpr UINTN kMaxOpenerDepth = 16;

}  // namespace vexo
