// LaunchLoadOption: the common start, the fast path, the legacy path and the EFI path with
// its chain of fall-backs.
#include "boot/flow/BootFlowState.h"
#include "boot/options/LaunchLoadOption.h"

#include <uefi/BlockIo.h>
#include <uefi/ConsoleControl.h>
#include <uefi/EventGroup.h>
#include <uefi/LegacyBios.h>
#include <uefi/LoadedImage.h>
#include <uefi/SimpleFileSystem.h>

#include "boot/options/BootOptionServices.h"
#include "boot/options/ShellStartEvents.h"
#include "engine/browser/DriverHealth.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/text/ScreenBuffer.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

constexpr UINT32 kErrorCodeType = EFI_ERROR_MAJOR | EFI_ERROR_CODE;
// Upper limit for the block size TouchFirstBlock accepts, so that the size a device reports cannot
// cause a huge allocation.
constexpr UINTN kMaxScratchBlock = 64 * 1024;

constexpr EFI_GUID kAfterLaunchGroup = {0x8c12a959, 0x70bc, 0x4362, {0xb4, 0x37, 0xb8, 0x05, 0x14, 0xa1, 0x91, 0x6e}};
constexpr EFI_GUID kFastBootProtocolGuid = {
    0x30cb7768, 0xecde, 0x445a, {0xba, 0xac, 0x66, 0x54, 0x45, 0x09, 0x55, 0x22}};

// The fast-boot protocol of another module: only its first routine is called.
typedef EFI_STATUS(EFIAPI *FAST_BOOT_ROUTINE)();
struct FastBootProtocol {
  FAST_BOOT_ROUTINE Boot;
};

// CreateEventEx requires a notify function for an event of type EVT_NOTIFY_SIGNAL, even though
// nothing is to be done here.
VOID EFIAPI EmptyNotify(EFI_EVENT, VOID *) {}

// Signalling one member of an event group signals the whole group, so a short-lived event is
// enough to reach every ready-to-boot listener.
EFI_STATUS SignalReadyToBoot() {
  EFI_EVENT event = nullptr;
  EFI_STATUS status =
      gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, EmptyNotify, nullptr, &EFI_EVENT_GROUP_READY_TO_BOOT, &event);
  if (EFI_ERROR(status)) return status;
  gBS->SignalEvent(event);
  gBS->CloseEvent(event);
  return EFI_SUCCESS;
}

// The TRUE marks the load as a boot manager's request, and without a source buffer the firmware
// reads the image from Path itself.
EFI_STATUS LoadFromPath(const EFI_DEVICE_PATH_PROTOCOL *Path, EFI_HANDLE *Image) {
  return gBS->LoadImage(TRUE, gImageHandle, const_cast<EFI_DEVICE_PATH_PROTOCOL *>(Path), nullptr, 0, Image);
}

// The file-system handle the removable-media fall-back uses for Path, or nullptr.
EFI_HANDLE RemovableMediaHandle(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  if (EFI_HANDLE usb = ResolveUsbShortForm(Path); usb != nullptr) return usb;
  std::vector<UINT8> copy = DuplicateDevicePath(Path);
  if (copy.empty()) return nullptr;
  EFI_GUID guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
  auto *remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(copy.data());
  EFI_HANDLE handle = nullptr;
  if (EFI_ERROR(gBS->LocateDevicePath(&guid, &remaining, &handle))) return nullptr;
  // LocateDevicePath leaves remaining behind the matched part. Only a path that ends at the file
  // system qualifies; one that goes on to name a file gets no removable-media fall-back.
  return IsDevicePathEnd(remaining) ? handle : nullptr;
}

// Reads block 0 of the handle's media once, as the removable-media boot does before loading.
VOID TouchFirstBlock(EFI_HANDLE Handle) {
  auto *blockIo = ProtocolOf<EFI_BLOCK_IO_PROTOCOL>(Handle, EFI_BLOCK_IO_PROTOCOL_GUID);
  if (blockIo == nullptr || blockIo->Media == nullptr) return;
  const UINTN blockSize = blockIo->Media->BlockSize;
  if (blockSize == 0 || blockSize > kMaxScratchBlock) return;
  VOID *scratch = AllocateZeroPool(blockSize);
  if (scratch == nullptr) return;
  // Neither the data nor the status is used; the read itself is the purpose, and a failure does
  // not stop the boot.
  blockIo->ReadBlocks(blockIo, blockIo->Media->MediaId, 0, blockSize, scratch);
  FreeAndClear(&scratch);
}

// LoadImage with its fall-backs: the notice, the driver-health repair, the removable media.
EFI_STATUS LoadWithFallbacks(const EFI_DEVICE_PATH_PROTOCOL *Path, EFI_HANDLE *Image) {
  EFI_STATUS status = LoadFromPath(Path, Image);
  if (!EFI_ERROR(status)) return status;
  SecureBootViolationBoxEx(status);

  if (!EFI_ERROR(RepairBootDeviceHealth(Path))) {
    status = LoadFromPath(Path, Image);
    if (!EFI_ERROR(status)) return status;
    SecureBootViolationBoxEx(status);
  }

  EFI_HANDLE fileSystem = RemovableMediaHandle(Path);
  if (fileSystem == nullptr) return EFI_NOT_FOUND;
  const auto *base = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(fileSystem, EFI_DEVICE_PATH_PROTOCOL_GUID);
  std::vector<UINT8> loader = MakeFileDevicePath(base, kRemovableMediaLoader);
  if (loader.empty()) return EFI_NOT_FOUND;
  TouchFirstBlock(fileSystem);
  status = LoadFromPath(AsDevicePath(loader), Image);
  if (EFI_ERROR(status)) SecureBootViolationBoxEx(status);
  return status;
}

// After a started image failed: an empty text console for whatever the boot flow shows next.
VOID CleanConsoleAfterFailure() {
  ClearScreenBuffer();
  if (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut; out != nullptr) {
    out->EnableCursor(out, FALSE);
    out->SetAttribute(out, 0x0F);
    out->ClearScreen(out);
  }
  MarkAllRowsDirty();
}

EFI_STATUS StartLoadedImage(EFI_HANDLE Image, VOID *OptionalData, UINT32 OptionalDataSize) {
  if (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut; out != nullptr) out->EnableCursor(out, FALSE);
  if (auto *loaded = ProtocolOf<EFI_LOADED_IMAGE_PROTOCOL>(Image, EFI_LOADED_IMAGE_PROTOCOL_GUID)) {
    // The image finds its load options through this protocol, so they must be set between loading
    // and starting. Only the pointer is stored: OptionalData has to stay valid for as long as the
    // image runs.
    loaded->LoadOptions = OptionalData;
    loaded->LoadOptionsSize = OptionalDataSize;
  }
  RunHook(HookId::HOOK_BEFORE_EFI_BOOT, EmptyMethod);
  RestoreSavedResolution();
  SignalProtocolNotify(&kBeforeImageStartGroup);
  // Registered directly before the start and closed as soon as the image returns, so the events
  // exist only while it runs.
  RegisterShellStartEvents();
  UINTN exitDataSize = 0;
  CHAR16 *exitData = nullptr;
  // Returns only when the image exits or fails to start; an operating system loader that takes
  // over does not come back. The status is kept through the clean-up below and returned unchanged.
  const EFI_STATUS status = gBS->StartImage(Image, &exitDataSize, &exitData);
  FreeAndClear(&exitData);
  CloseShellStartEvents();
  RunHook(HookId::HOOK_AFTER_EFI_BOOT, EmptyMethod);
  SignalProtocolNotify(&kAfterLaunchGroup);
  ClearGraphicsScreen();
  return status;
}

EFI_STATUS LaunchEfiPath(const EFI_DEVICE_PATH_PROTOCOL *Path, VOID *OptionalData, UINT32 OptionalDataSize,
                         UINT8 LaunchFlag) {
  // Raising to the highest level serves to learn the current one, which RaiseTPL returns. The
  // launch then runs at TPL_APPLICATION, because images must not be started at TPL_CALLBACK or
  // above. A caller at TPL_CALLBACK is put back there at the end.
  const EFI_TPL entryTpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);

  EFI_HANDLE image = nullptr;
  EFI_STATUS status;
  if (ClassifyShortForm(Path) == ShortFormKind::HardDrive) {
    // A partition that no longer exists: nothing is loaded and no fall-back is tried.
    std::vector<UINT8> full = ExpandHardDriveShortFormPath(Path);
    status = full.empty() ? EFI_NOT_FOUND : LoadWithFallbacks(AsDevicePath(full), &image);
  } else {
    status = LoadWithFallbacks(Path, &image);
  }

  if (EFI_ERROR(status)) {
    // The two error codes tell a load that found no image from an image that ran and failed; both
    // are sent only for kLaunchReportErrors.
    if (LaunchFlag == kLaunchReportErrors) SendStatusCode(kErrorCodeType, kNoImageErrorCode);
  } else {
    status = StartLoadedImage(image, OptionalData, OptionalDataSize);
    if (EFI_ERROR(status)) {
      if (LaunchFlag == kLaunchReportErrors) SendStatusCode(kErrorCodeType, kImageFailedErrorCode);
      CleanConsoleAfterFailure();
    } else {
      InvalidateBootLogoTable();
    }
  }
  if (entryTpl > TPL_APPLICATION) gBS->RaiseTPL(entryTpl);
  return status;
}

EFI_STATUS LaunchLegacyPath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  EFI_GUID controlGuid = EFI_CONSOLE_CONTROL_PROTOCOL_GUID;
  EFI_CONSOLE_CONTROL_PROTOCOL *control = nullptr;
  // A missing console control protocol is no error: the mode switch is skipped and the boot goes
  // on.
  if (!EFI_ERROR(gBS->LocateProtocol(&controlGuid, nullptr, (VOID **)&control)) && control != nullptr) {
    EFI_CONSOLE_CONTROL_SCREEN_MODE mode = EfiConsoleControlScreenText;
    BOOLEAN graphicsExists = FALSE;
    BOOLEAN inputLocked = FALSE;
    // Only a console that is really in graphics mode is switched to text, and only then is the
    // logo table invalidated.
    if (!EFI_ERROR(control->GetMode(control, &mode, &graphicsExists, &inputLocked)) &&
        mode == EfiConsoleControlScreenGraphics) {
      control->SetMode(control, EfiConsoleControlScreenText);
      InvalidateBootLogoTable();
    }
  }
  RunHook(HookId::HOOK_BEFORE_LEGACY_BOOT, EmptyMethod);
  RemoveBootLogoTable();

  EFI_GUID biosGuid = EFI_LEGACY_BIOS_PROTOCOL_GUID;
  EFI_LEGACY_BIOS_PROTOCOL *bios = nullptr;
  // A missing Legacy BIOS protocol takes the same way out as a failed boot: the notice is shown
  // and the after-boot hook still runs.
  EFI_STATUS status = gBS->LocateProtocol(&biosGuid, nullptr, (VOID **)&bios);
  if (!EFI_ERROR(status)) {
    status = bios->LegacyBoot(bios, (BBS_BBS_DEVICE_PATH *)const_cast<EFI_DEVICE_PATH_PROTOCOL *>(Path), 0, nullptr);
  }
  if (EFI_ERROR(status)) SecureBootViolationBox(status);
  RunHook(HookId::HOOK_AFTER_LEGACY_BOOT, EmptyMethod);
  return status;
}

// Path only decides which preparations run; the routine that boots takes no argument and receives
// neither the path nor the load options.
EFI_STATUS LaunchFastPath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  if (IsBbsDevicePath(Path)) {
    RunHook(HookId::HOOK_BEFORE_LEGACY_BOOT, EmptyMethod);
    RemoveBootLogoTable();
  } else {
    RunHook(HookId::HOOK_BEFORE_EFI_BOOT, EmptyMethod);
    // Closes events left from an earlier launch before new ones are registered.
    CloseShellStartEvents();
    RestoreSavedResolution();
    SignalProtocolNotify(&kBeforeImageStartGroup);
    RegisterShellStartEvents();
  }
  EFI_GUID guid = kFastBootProtocolGuid;
  FastBootProtocol *fastBoot = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&guid, nullptr, (VOID **)&fastBoot);
  // The tests run from left to right, so Boot is read only from a protocol that was found. If the
  // protocol or its routine is missing, the result is EFI_UNSUPPORTED.
  status = EFI_ERROR(status) || fastBoot == nullptr || fastBoot->Boot == nullptr ? EFI_UNSUPPORTED : fastBoot->Boot();
  SignalProtocolNotify(&kAfterLaunchGroup);
  return status;
}

}  // namespace

// Common steps come first, then one of three paths: fast boot, legacy or EFI. OptionalData and
// LaunchFlag matter only to the EFI path.
EFI_STATUS LaunchLoadOption(const EFI_DEVICE_PATH_PROTOCOL *Path, VOID *OptionalData, UINT32 OptionalDataSize,
                            UINT8 LaunchFlag) {
  if (Path == nullptr || DevicePathSize(Path) == 0) return EFI_INVALID_PARAMETER;
  const UINT64 savedPostState = gPostState;
  SetPostState(PostState::Booting);

  // Listeners get their chance before the drives are frozen and before anything is loaded; if the
  // signal cannot be sent, nothing is launched.
  EFI_STATUS status = SignalReadyToBoot();
  if (EFI_ERROR(status)) return status;
  SendStatusCode(EFI_PROGRESS_CODE, kLaunchProgressCode);
  FreezeHddSecurity();

  // Tested before the kind of path, so in fast boot a legacy path also goes to LaunchFastPath.
  if (CurrentBootFlowCondition() == Condition::FastBoot) return LaunchFastPath(Path);

  SetTextGeometry(kMaxTextColumns, kMaxTextRows);
  if (IsBbsDevicePath(Path)) {
    status = LaunchLegacyPath(Path);
    gPostState = savedPostState;
    // The legacy path signals this group here, while the other two signal it themselves. An EFI
    // path signals it only after an image was started, not when loading failed.
    SignalProtocolNotify(&kAfterLaunchGroup);
    return status;
  }
  status = LaunchEfiPath(Path, OptionalData, OptionalDataSize, LaunchFlag);
  gPostState = savedPostState;
  return status;
}

}  // namespace vexo
