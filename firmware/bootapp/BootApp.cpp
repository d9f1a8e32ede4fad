// vexoboot.efi: plays the part of the board's boot manager for the front-end driver, as vexo-sim
// does on the host. The driver travels as a firmware volume file (vexo.fv beside this program:
// the driver with its SetupData and strings, as a board's flash carries it); the volume is handed
// to the DXE dispatcher, which starts the driver, then the boot flow runs through the driver's
// post-manager protocol. Each step is said on the console and the debug port.
//   vexoboot.efi                     start the front end and run the boot flow
//   vexoboot.efi setup               the same; inside a running flow, ask it for setup
//   vexoboot.efi hotkey NNNN SCAN    bind a key to Boot#### (Key0000)
//   vexoboot.efi setbyte NAME OFF V  change a setup value through the front end
//   vexoboot.efi showbyte NAME OFF   say a stored byte
#include <uefi/DxeServices.h>
#include <uefi/FileInfo.h>
#include <uefi/LoadedImage.h>
#include <uefi/SimpleFileSystem.h>

#include "boot/flow/PostManagerProtocol.h"
#include "firmware/bootapp/BootApp.h"
#include "firmware/runtime/FirmwareRuntime.h"

namespace vexo::bootapp {

EFI_SYSTEM_TABLE *gSt = nullptr;

void Say(const char *line) {
  vexo::firmware::WriteDebugLine(line);
  if (gSt->ConOut == nullptr) return;
  CHAR16 wide[160];
  UINTN n = 0;
  for (const char *p = "vexoboot: "; *p != 0 && n < 150; ++p) wide[n++] = (CHAR16)*p;
  for (; *line != 0 && n < 157; ++line) wide[n++] = (CHAR16)(UINT8)*line;
  wide[n++] = u'\r';
  wide[n++] = u'\n';
  wide[n] = 0;
  gSt->ConOut->OutputString(gSt->ConOut, wide);
}

}  // namespace vexo::bootapp

namespace {

using namespace vexo::bootapp;

constexpr const char16_t *kVolumeFile = u"vexo.fv";
constexpr UINTN kMaxVolumeBytes = 64u << 20;
// A volatile variable of this program, present while a boot flow it started runs: a shell that
// flow launched runs startup.nsh again, and a second flow inside the first is the post manager's
// setup request, made only when asked for ("vexoboot.efi setup").
constexpr const char16_t *kFlowRunningName = u"VexoBootFlowRunning";
constexpr EFI_GUID kBootAppGuid = {0x5d0b1f64, 0x83c2, 0x4a7e, {0x9b, 0x51, 0x2e, 0xc4, 0x70, 0x1a, 0xd8, 0x36}};

// Reads vexo.fv from the volume this program was loaded from into pool memory.
EFI_STATUS ReadVolumeFile(EFI_HANDLE image, VOID **data, UINTN *size) {
  auto *loaded = Protocol<EFI_LOADED_IMAGE_PROTOCOL>(image, EFI_LOADED_IMAGE_PROTOCOL_GUID);
  if (loaded == nullptr) return EFI_NOT_FOUND;
  auto *fs = Protocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(loaded->DeviceHandle, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID);
  if (fs == nullptr) return EFI_NOT_FOUND;
  EFI_FILE_PROTOCOL *root = nullptr, *file = nullptr;
  EFI_STATUS status = fs->OpenVolume(fs, &root);
  if (EFI_ERROR(status)) return status;
  status = root->Open(root, &file, const_cast<CHAR16 *>(kVolumeFile), EFI_FILE_MODE_READ, 0);
  root->Close(root);
  if (EFI_ERROR(status)) return status;
  UINT8 infoBytes[SIZE_OF_EFI_FILE_INFO + 64 * sizeof(CHAR16)];
  UINTN infoSize = sizeof(infoBytes);
  status = file->GetInfo(file, const_cast<EFI_GUID *>(&EFI_FILE_INFO_ID), &infoSize, infoBytes);
  const UINT64 fileSize = reinterpret_cast<EFI_FILE_INFO *>(infoBytes)->FileSize;
  if (!EFI_ERROR(status) && (fileSize == 0 || fileSize > kMaxVolumeBytes)) status = EFI_BAD_BUFFER_SIZE;
  if (!EFI_ERROR(status)) status = gSt->BootServices->AllocatePool(EfiBootServicesData, (UINTN)fileSize, data);
  if (!EFI_ERROR(status)) {
    *size = (UINTN)fileSize;
    status = file->Read(file, size, *data);
    if (!EFI_ERROR(status) && *size != fileSize) status = EFI_END_OF_FILE;
    if (EFI_ERROR(status)) gSt->BootServices->FreePool(*data);
  }
  file->Close(file);
  return status;
}

EFI_DXE_SERVICES *DxeServices() {
  for (UINTN i = 0; i < gSt->NumberOfTableEntries; ++i) {
    if (gSt->ConfigurationTable[i].VendorGuid == DXE_SERVICES_TABLE_GUID) {
      return static_cast<EFI_DXE_SERVICES *>(gSt->ConfigurationTable[i].VendorTable);
    }
  }
  return nullptr;
}

// Brings the driver's volume in and lets the dispatcher start what it holds. The pool copy
// stays: the firmware reads the volume from it for as long as the boot lasts.
EFI_STATUS StartFrontEnd(EFI_HANDLE image) {
  VOID *volume = nullptr;
  UINTN size = 0;
  EFI_STATUS status = ReadVolumeFile(image, &volume, &size);
  if (EFI_ERROR(status)) {
    Say("cannot read vexo.fv beside this program");
    return status;
  }
  EFI_DXE_SERVICES *dxe = DxeServices();
  if (dxe == nullptr) {
    Say("the firmware has no DXE services table");
    return EFI_UNSUPPORTED;
  }
  EFI_HANDLE volumeHandle = nullptr;
  status = dxe->ProcessFirmwareVolume(volume, size, &volumeHandle);
  if (EFI_ERROR(status)) {
    Say("the firmware refused the driver's volume");
    return status;
  }
  Say("driver volume handed to the dispatcher");
  status = dxe->Dispatch();
  if (EFI_ERROR(status) && status != EFI_NOT_FOUND) Say("the dispatcher failed");
  return EFI_SUCCESS;
}

}  // namespace

extern "C" EFI_STATUS efi_main(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  gSt = SystemTable;
  vexo::firmware::gRuntimeSystemTable = SystemTable;
  const Arguments args = ReadArguments(ImageHandle);
  if (args.Is(0, u"hotkey")) return WriteHotKey(args);
  if (args.Is(0, u"setbyte")) return SetSetupByte(args);
  if (args.Is(0, u"showbyte")) return ShowVariableByte(args);
  VOID *iface = nullptr;
  EFI_GUID guid = vexo::POST_MANAGER_PROTOCOL_GUID;
  if (EFI_ERROR(SystemTable->BootServices->LocateProtocol(&guid, nullptr, &iface)) || iface == nullptr) {
    StartFrontEnd(ImageHandle);
    iface = nullptr;
    if (EFI_ERROR(SystemTable->BootServices->LocateProtocol(&guid, nullptr, &iface)) || iface == nullptr) {
      Say("the front-end driver did not start");
      return EFI_NOT_FOUND;
    }
  }
  EFI_RUNTIME_SERVICES *rt = SystemTable->RuntimeServices;
  auto *name = const_cast<CHAR16 *>(kFlowRunningName);
  EFI_GUID app = kBootAppGuid;
  UINT8 running = 0;
  UINTN size = sizeof(running);
  const bool nested = rt->GetVariable(name, &app, nullptr, &size, &running) == EFI_SUCCESS;
  if (nested && !args.Is(0, u"setup")) {
    Say("the boot flow is already running below this shell; nothing to do");
    return EFI_ALREADY_STARTED;
  }
  if (nested) {
    Say("asking the running boot flow for setup");
    const EFI_STATUS status = static_cast<vexo::PostManagerProtocol *>(iface)->RunBootFlow();
    Say(EFI_ERROR(status) ? "setup failed" : "setup returned");
    return status;
  }
  running = 1;
  rt->SetVariable(name, &app, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(running), &running);
  Say("running the boot flow");
  const EFI_STATUS status = static_cast<vexo::PostManagerProtocol *>(iface)->RunBootFlow();
  rt->SetVariable(name, &app, EFI_VARIABLE_BOOTSERVICE_ACCESS, 0, nullptr);
  Say(EFI_ERROR(status) ? "the boot flow failed" : "the boot flow returned");
  return status;
}
