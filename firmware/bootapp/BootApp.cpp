// vexoboot.efi: plays the part of the board's boot manager for the front-end driver, as vexo-sim
// does on the host. The driver travels as a firmware volume file (vexo.fv beside this program:
// the driver with its SetupData and strings, as a board's flash carries it); the volume is handed
// to the DXE dispatcher, which starts the driver, then the boot flow runs through the driver's
// post-manager protocol. Each step is said on the console and the debug port.
#include <uefi/DxeServices.h>
#include <uefi/FileInfo.h>
#include <uefi/GlobalVariable.h>
#include <uefi/LoadedImage.h>
#include <uefi/SimpleFileSystem.h>

#include "boot/flow/PostManagerProtocol.h"
#include "firmware/runtime/FirmwareRuntime.h"

namespace {

constexpr const char16_t *kVolumeFile = u"vexo.fv";
constexpr UINTN kMaxVolumeBytes = 64u << 20;
// A volatile variable of this program, present while a boot flow it started runs: a shell that
// flow launched runs startup.nsh again, and a second flow inside the first is the post manager's
// setup request, made only when asked for ("vexoboot.efi setup").
constexpr const char16_t *kFlowRunningName = u"VexoBootFlowRunning";
constexpr EFI_GUID kBootAppGuid = {0x5d0b1f64, 0x83c2, 0x4a7e, {0x9b, 0x51, 0x2e, 0xc4, 0x70, 0x1a, 0xd8, 0x36}};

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

template <class T>
T *Protocol(EFI_HANDLE handle, const EFI_GUID &guid) {
  VOID *iface = nullptr;
  if (EFI_ERROR(gSt->BootServices->HandleProtocol(handle, const_cast<EFI_GUID *>(&guid), &iface))) return nullptr;
  return static_cast<T *>(iface);
}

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

// The command line's words after the program's name, each cut to 15 characters.
struct Arguments {
  static constexpr UINTN kMax = 4, kChars = 16;
  char16_t Words[kMax][kChars] = {};
  UINTN Count = 0;
  bool Is(UINTN index, const char16_t *word) const {
    if (index >= Count) return false;
    UINTN i = 0;
    while (Words[index][i] != 0 && Words[index][i] == word[i]) ++i;
    return Words[index][i] == word[i];
  }
};

Arguments ReadArguments(EFI_HANDLE image) {
  Arguments args;
  auto *loaded = Protocol<EFI_LOADED_IMAGE_PROTOCOL>(image, EFI_LOADED_IMAGE_PROTOCOL_GUID);
  if (loaded == nullptr || loaded->LoadOptions == nullptr) return args;
  const auto *text = static_cast<const CHAR16 *>(loaded->LoadOptions);
  const UINTN chars = loaded->LoadOptionsSize / sizeof(CHAR16);
  UINTN word = 0;  // word 0 is the program's name
  bool inWord = false;
  UINTN length = 0;
  for (UINTN i = 0; i < chars && text[i] != 0; ++i) {
    if (text[i] == u' ') {
      inWord = false;
      continue;
    }
    if (!inWord) {
      inWord = true;
      length = 0;
      if (word++ > 0 && args.Count < Arguments::kMax) ++args.Count;
    }
    if (word > 1 && word - 2 < Arguments::kMax && length + 1 < Arguments::kChars) {
      args.Words[word - 2][length++] = text[i];
    }
  }
  return args;
}

// A hexadecimal word as a number; false when it holds anything else or is empty.
bool ParseHex(const char16_t *text, UINT16 *value) {
  UINT32 result = 0;
  UINTN digits = 0;
  for (; *text != 0; ++text, ++digits) {
    const char16_t c = *text;
    const int digit = c >= u'0' && c <= u'9' ? c - u'0'
                      : c >= u'a' && c <= u'f' ? c - u'a' + 10
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                               : -1;
    if (digit < 0 || digits >= 4) return false;
    result = result * 16 + (UINT32)digit;
  }
  *value = (UINT16)result;
  return digits > 0;
}

// "hotkey NNNN SCAN": stores Key0000 so that the key with the scan code SCAN (hexadecimal, no
// modifier) boots Boot####, with the option's CRC-32 as the key-option record carries it.
EFI_STATUS WriteHotKey(const Arguments &args) {
  UINT16 option = 0, scan = 0;
  if (args.Count < 3 || !ParseHex(args.Words[1], &option) || !ParseHex(args.Words[2], &scan)) {
    Say("usage: vexoboot.efi hotkey BOOT-OPTION-HEX SCAN-CODE-HEX");
    return EFI_INVALID_PARAMETER;
  }
  CHAR16 bootName[9] = u"Boot0000";
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (UINTN i = 0; i < 4; ++i) bootName[4 + i] = kHex[(option >> (12 - 4 * i)) & 0xF];
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  UINT8 boot[4096];
  UINTN size = sizeof(boot);
  EFI_STATUS status = gSt->RuntimeServices->GetVariable(bootName, &global, nullptr, &size, boot);
  if (EFI_ERROR(status)) {
    Say("hotkey: no such boot option");
    return status;
  }
  UINT32 crc = 0;
  status = gSt->BootServices->CalculateCrc32(boot, size, &crc);
  if (EFI_ERROR(status)) return status;
  // KeyData (one key, no modifier), the option's CRC, the option number, then the key.
  UINT8 record[14] = {};
  const UINT32 keyData = 1u << 30;
  for (UINTN i = 0; i < 4; ++i) record[i] = (UINT8)(keyData >> (8 * i));
  for (UINTN i = 0; i < 4; ++i) record[4 + i] = (UINT8)(crc >> (8 * i));
  record[8] = (UINT8)option;
  record[9] = (UINT8)(option >> 8);
  record[10] = (UINT8)scan;
  record[11] = (UINT8)(scan >> 8);
  status = gSt->RuntimeServices->SetVariable(
      const_cast<CHAR16 *>(u"Key0000"), &global,
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, sizeof(record),
      record);
  Say(EFI_ERROR(status) ? "hotkey: Key0000 not stored" : "hotkey: Key0000 stored");
  return status;
}

}  // namespace

extern "C" EFI_STATUS efi_main(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  gSt = SystemTable;
  vexo::firmware::gRuntimeSystemTable = SystemTable;
  const Arguments args = ReadArguments(ImageHandle);
  if (args.Is(0, u"hotkey")) return WriteHotKey(args);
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
