// The entries into LaunchLoadOption: a boot option by number, a boot-menu entry, a file of a
// firmware volume, a file on any file system.
#include <uefi/FirmwareVolume2.h>
#include <uefi/GlobalVariable.h>
#include <uefi/SimpleFileSystem.h>

#include "boot/flow/BootFlowState.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "boot/options/LaunchLoadOption.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/SystemServices.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

constexpr UINT32 kBootCurrentAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr EFI_GUID kBootMenuLaunchMarker = {
    0xc8ac3a9a, 0x3aea, 0x4526, {0xa2, 0xa3, 0xb5, 0x7e, 0x7f, 0x68, 0xc3, 0x7e}};

VOID SetBootCurrent(UINT16 Number) {
  gRT->SetVariable(const_cast<CHAR16 *>(u"BootCurrent"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                   kBootCurrentAttributes, sizeof(Number), &Number);
}

VOID DeleteBootCurrent() {
  gRT->SetVariable(const_cast<CHAR16 *>(u"BootCurrent"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                   kBootCurrentAttributes, 0, nullptr);
}

EFI_STATUS LaunchRecord(const BootOptionRecord &Record) {
  return LaunchLoadOption(Record.Path(), Record.OptionalData.empty() ? nullptr : (VOID *)Record.OptionalData.data(),
                          (UINT32)Record.OptionalData.size(), kLaunchReportErrors);
}

// Launches Path joined with the node or file path on each handle of Protocol until one boots.
template <class MakePath>
EFI_STATUS LaunchOnEachHandle(EFI_GUID Protocol, MakePath Make) {
  EFI_HANDLE *handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &Protocol, nullptr, &count, &handles))) return EFI_UNSUPPORTED;
  // Stays the result when every handle is skipped; otherwise the last launch attempt's status is
  // returned, so earlier failures are overwritten.
  EFI_STATUS status = EFI_UNSUPPORTED;
  for (UINTN i = 0; i < count; ++i) {
    EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
    EFI_DEVICE_PATH_PROTOCOL *base = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &pathGuid, (VOID **)&base))) continue;
    std::vector<UINT8> path = Make(base);
    if (path.empty()) continue;
    status = LaunchLoadOption(AsDevicePath(path), nullptr, 0, kLaunchSilent);
    if (!EFI_ERROR(status)) break;
  }
  // LocateHandleBuffer leaves freeing the array to the caller; the break above also arrives here.
  gBS->FreePool(handles);
  return status;
}

}  // namespace

namespace {

// One debug line per launch: which option the board booted.
VOID ReportLaunch(const BootOptionRecord &Record) {
  DebugPrint(kDebugInfo, u"Booting Boot%04X \"%s\"", (UINT64)Record.OptionNumber, Record.Description.c_str());
}

}  // namespace

EFI_STATUS LaunchBootOption(UINT16 Number, const UINT16 *OrderTail, UINTN Count) {
  const BootOptionRecord *record = FindBootOption(Number);
  if (record == nullptr) return EFI_NOT_FOUND;
  // Set before the launch so that the started image can read which option it came from.
  SetBootCurrent(Number);
  ReportLaunch(*record);
  // Done for EFI and legacy options alike unless the fast-boot condition holds; a failure here
  // does not stop the launch.
  if (CurrentBootFlowCondition() != Condition::FastBoot) SetBbsPriorities(*record, OrderTail, Count);
  const EFI_STATUS status = LaunchRecord(*record);
  // Reached only when the launch returns; once an operating system has taken over, BootCurrent
  // stays readable.
  DeleteBootCurrent();
  return status;
}

EFI_STATUS LaunchBootMenuEntry(UINT16 Entry, UINT8) {
  RunHook(HookId::HOOK_BOOT_MENU_ENTRY, EmptyMethod);
  if (gBootOptions.Boot.empty()) return EFI_NOT_FOUND;
  UINT16 position = 0;
  // Entries count a legacy option once per device: with an EFI option first and a three-device
  // legacy option second, entry 2 is the legacy record at position 1 (2 - 1).
  const BootOptionRecord *record = FindBootMenuEntry(Entry, &position);
  if (record == nullptr) return EFI_OUT_OF_RESOURCES;
  // LaunchRecord receives the whole option and no position, so the chosen device has to be
  // selected through the BBS priorities first. A failure returns before BootCurrent is set.
  if (record->IsLegacy() && EFI_ERROR(PutBbsDeviceFirst(*record, position))) return EFI_UNSUPPORTED;

  SetBootCurrent(record->OptionNumber);
  ReportLaunch(*record);
  // A null handle makes InstallProtocolInterface create a new one. The marker carries no interface
  // data, only its presence during the launch, and a failed install does not prevent the boot.
  EFI_HANDLE marker = nullptr;
  EFI_GUID markerGuid = kBootMenuLaunchMarker;
  const EFI_STATUS installed = gBS->InstallProtocolInterface(&marker, &markerGuid, EFI_NATIVE_INTERFACE, nullptr);
  const EFI_STATUS status = LaunchRecord(*record);
  // Removing a handle's last protocol frees the handle as well.
  if (!EFI_ERROR(installed)) gBS->UninstallProtocolInterface(marker, &markerGuid, nullptr);
  DeleteBootCurrent();
  return status;
}

EFI_STATUS LaunchFirmwareVolumeFile(const EFI_GUID *FileName) {
  if (FileName == nullptr) return EFI_INVALID_PARAMETER;
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node{{MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, {}}, *FileName};
  // The initializer leaves the length bytes zero, and walking the path relies on them: 4 header
  // bytes plus a 16-byte GUID give 20.
  SetDevicePathNodeLength(&node.Header, sizeof(node));
  return LaunchOnEachHandle(EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, [&](const EFI_DEVICE_PATH_PROTOCOL *base) {
    return AppendDevicePathNode(base, &node.Header);
  });
}

EFI_STATUS LaunchFileOnAnyFileSystem(const CHAR16 *FilePath) {
  if (FilePath == nullptr) return EFI_INVALID_PARAMETER;
  // Each file system gets its own full path, and the first one whose launch succeeds ends the
  // search, in handle-buffer order.
  return LaunchOnEachHandle(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, [&](const EFI_DEVICE_PATH_PROTOCOL *base) {
    return MakeFileDevicePath(base, FilePath);
  });
}

}  // namespace vexo
