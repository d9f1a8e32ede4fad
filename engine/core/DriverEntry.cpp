#include "engine/core/DriverEntry.h"

#include <uefi/Hii.h>

#include <cstring>

#include "engine/core/BoardBusAccess.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/BootLogoInvalidate.h"
#include "engine/core/DisplayWidth.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/OwnFileSections.h"
#include "engine/core/SystemServices.h"
#include "engine/browser/FormBrowser2.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/merge/PackageNotifications.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/SetupDataLoader.h"
#include "engine/merge/HiiMerge.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// RAW sections of the own file looked at for its package list.
constexpr UINTN kOwnPackageListSectionLimit = 8;

constexpr UINT8 kScreenAttribute = 7;

template <class T>
EFI_STATUS Locate(const EFI_GUID &guid, T **out) {
  VOID *interface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(const_cast<EFI_GUID *>(&guid), nullptr, &interface);
  if (!EFI_ERROR(status) && interface == nullptr) status = EFI_NOT_FOUND;
  *out = EFI_ERROR(status) ? nullptr : static_cast<T *>(interface);
  return status;
}

EFI_STATUS Install(EFI_HANDLE *handle, const EFI_GUID &guid, VOID *interface) {
  return gBS->InstallMultipleProtocolInterfaces(handle, const_cast<EFI_GUID *>(&guid), interface, nullptr);
}

EFI_STATUS Uninstall(EFI_HANDLE handle, const EFI_GUID &guid, VOID *interface) {
  return gBS->UninstallMultipleProtocolInterfaces(handle, const_cast<EFI_GUID *>(&guid), interface, nullptr);
}

// The package list a RAW section of the driver's own file holds, for a firmware whose loader
// did not publish one on the image handle (it does so only from a PE resource section). The
// section must be exactly one package list. The caller frees the block.
VOID *OwnFilePackageList() {
  for (UINTN instance = 0; instance < kOwnPackageListSectionLimit; ++instance) {
    VOID *section = nullptr;
    UINTN size = 0;
    if (EFI_ERROR(ReadOwnFileSection(gBS, gImageHandle, EFI_SECTION_RAW, instance, &section, &size))) return nullptr;
    EFI_HII_PACKAGE_LIST_HEADER header{};
    if (section != nullptr && size >= sizeof(header)) std::memcpy(&header, section, sizeof(header));
    if (section != nullptr && size >= sizeof(header) && header.PackageLength == size) return section;
    if (section != nullptr) gBS->FreePool(section);
  }
  return nullptr;
}

// The driver's own package list, from the image handle (else from its own file), into the HII
// database. Any failure leaves the engine without its own strings and start-up goes on.
VOID RegisterOwnPackageList() {
  VOID *packageList = nullptr;
  VOID *fromFile = nullptr;
  EFI_STATUS status = gBS->OpenProtocol(gImageHandle, const_cast<EFI_GUID *>(&EFI_HII_PACKAGE_LIST_PROTOCOL_GUID),
                                        &packageList, gImageHandle, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (EFI_ERROR(status) || packageList == nullptr) packageList = fromFile = OwnFilePackageList();
  if (packageList == nullptr) return;
  EFI_HII_DATABASE_PROTOCOL *database = nullptr;
  if (!EFI_ERROR(Locate(EFI_HII_DATABASE_PROTOCOL_GUID, &database))) {
    EFI_HII_HANDLE handle = nullptr;
    status = database->NewPackageList(database, static_cast<EFI_HII_PACKAGE_LIST_HEADER *>(packageList), nullptr,
                                      &handle);
    if (!EFI_ERROR(status)) gStartup.OwnHiiHandle = handle;
  }
  if (fromFile != nullptr) gBS->FreePool(fromFile);  // the database keeps its own copy
}

// A failed start unloads the driver: the blocks it allocated for itself go with it.
VOID ReleaseScreenBuffers() {
  FreeAndClear(&gTextScreen.Shadow);
  FreeAndClear(&gTextScreen.Screen);
}

VOID KeepTables(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE *systemTable) {
  LibraryTables &library = gStartup.Library;
  if (library.SystemTable == nullptr) {
    library = {imageHandle, systemTable, systemTable->BootServices, systemTable->RuntimeServices};
  }
  gImageHandle = library.ImageHandle;
  gST = library.SystemTable;
  gBS = library.BootServices;
  gRT = library.RuntimeServices;
}

}  // namespace

const StartupRoutines kStartupRoutines = {
    AllocateScreenBuffers, LoadSetupData,         ParseSetupDataHeader, LoadVariableCache, PostManagerInterface,
    RemoveOtherFormBrowser, FormBrowser2Interface, RegisterConsoleNotifications,
};

VOID RunLibraryConstructors(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  gImageHandle = ImageHandle;
  gST = SystemTable;
  gBS = SystemTable ? SystemTable->BootServices : nullptr;
  gRT = SystemTable ? SystemTable->RuntimeServices : nullptr;
  if (gBS == nullptr) return;
  LocateBoardBus();
  Locate(EFI_HII_STRING_PROTOCOL_GUID, &gStartup.HiiString);
  Locate(EFI_HII_DATABASE_PROTOCOL_GUID, &gStartup.HiiDatabase);
  Locate(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, &gStartup.HiiConfigRouting);
  Locate(EFI_HII_FONT_PROTOCOL_GUID, &gStartup.HiiFont);
  Locate(EFI_HII_IMAGE_PROTOCOL_GUID, &gStartup.HiiImage);
}

VOID RunLibraryDestructors(EFI_HANDLE, EFI_SYSTEM_TABLE *) {
  // The constructors allocate nothing and arm no event; only the guard remains.
  ++gStartup.DestructorRuns;
}

EFI_STATUS LocateHiiProtocols() {
  if (gBS == nullptr) return EFI_NOT_READY;
  EFI_STATUS status = Locate(EFI_HII_FONT_PROTOCOL_GUID, &gStartup.HiiFont);
  if (EFI_ERROR(status)) return status;
  status = Locate(EFI_HII_DATABASE_PROTOCOL_GUID, &gStartup.HiiDatabase);
  if (EFI_ERROR(status)) return status;
  status = Locate(EFI_HII_STRING_PROTOCOL_GUID, &gStartup.HiiString);
  if (EFI_ERROR(status)) return status;
  if (gStartup.ConfigRoutingLocated) return EFI_SUCCESS;
  status = Locate(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, &gStartup.HiiConfigRouting);
  if (!EFI_ERROR(status)) gStartup.ConfigRoutingLocated = TRUE;
  return status;
}

EFI_STATUS DriverEntryWith(const StartupRoutines &Routines, EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  if (SystemTable == nullptr) return EFI_INVALID_PARAMETER;
  KeepTables(ImageHandle, SystemTable);
  RegisterOwnPackageList();

  EFI_STATUS status = LocateHiiProtocols();
  if (EFI_ERROR(status)) return status;

  // Without its two screen buffers the engine can draw nothing: the start fails.
  status = Routines.AllocateScreenBuffers(kScreenAttribute);
  if (EFI_ERROR(status)) {
    ReleaseScreenBuffers();
    return status;
  }
  status = Routines.LoadSetupData(gImageHandle);
  if (EFI_ERROR(status)) {
    ReleaseScreenBuffers();
    return ShutdownSetupEngine(status);
  }
  Routines.ParseSetupDataHeader();
  status = Routines.LoadVariableCache(nullptr);
  if (EFI_ERROR(status)) {
    ReleaseScreenBuffers();
    return status;
  }

  RunHook(HookId::HOOK_DRIVER_ENTRY, SetTextModeDefaults);
  gPostState = 0;

  // The post manager first; the browser and the logo protocol join its handle only when it
  // is there. A missing table counts as a failed install.
  VOID *postManager = Routines.PostManagerInterface();
  VOID *formBrowser = nullptr;
  EFI_HANDLE &handle = gStartup.ProtocolHandle;
  const EFI_STATUS installed =
      postManager ? Install(&handle, POST_MANAGER_PROTOCOL_GUID, postManager) : EFI_NOT_READY;
  if (!EFI_ERROR(installed)) {
    Routines.RemoveOtherFormBrowser();
    formBrowser = Routines.FormBrowser2Interface();
    if (formBrowser != nullptr) Install(&handle, EFI_FORM_BROWSER2_PROTOCOL_GUID, formBrowser);
    Install(&handle, BOOT_LOGO_INVALIDATE_PROTOCOL_GUID, &gBootLogoInvalidateProtocol);
  }

  status = Routines.RegisterConsoleNotifications();
  if (EFI_ERROR(status) && !EFI_ERROR(installed)) {
    // The driver is about to be unloaded: nothing it installed may stay behind.
    Uninstall(handle, POST_MANAGER_PROTOCOL_GUID, postManager);
    if (formBrowser != nullptr) Uninstall(handle, EFI_FORM_BROWSER2_PROTOCOL_GUID, formBrowser);
    Uninstall(handle, BOOT_LOGO_INVALIDATE_PROTOCOL_GUID, &gBootLogoInvalidateProtocol);
    handle = nullptr;
  }
  if (EFI_ERROR(status)) {
    ReleaseScreenBuffers();
    FreeWorkingCopy();
  }
  return status;
}

EFI_STATUS DriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  return DriverEntryWith(kStartupRoutines, ImageHandle, SystemTable);
}

EFI_STATUS ModuleEntryWith(const StartupRoutines &Routines, EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  RunLibraryConstructors(ImageHandle, SystemTable);
  const EFI_STATUS status = DriverEntryWith(Routines, ImageHandle, SystemTable);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Front end did not start: %r", status);
    RunLibraryDestructors(ImageHandle, SystemTable);
  } else {
    DebugPrint(kDebugInfo, u"Front end started: setup data with %d pages and %d variables, %s strings",
               (UINT64)PageCount(gForms.Tables), (UINT64)VariableCount(gForms.Tables),
               gStartup.OwnHiiHandle != nullptr ? u"its own" : u"without its own");
  }
  return status;
}

EFI_STATUS ShutdownSetupEngine(EFI_STATUS Status) {
  ReleasePackageNotifications();
  CallFormCallbacks(kBrowserActionFormClose);
  FreeWorkingCopy();
  ReleaseMergedTables();
  FreeGlyphWidthCache();
  if (gST != nullptr && gST->ConOut != nullptr) {
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
    out->Reset(out, FALSE);
    out->ClearScreen(out);
    out->EnableCursor(out, FALSE);
  }
  return Status;
}

}  // namespace vexo

extern "C" EFI_STATUS EFIAPI ModuleEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  // The image may be entered again in one process (the simulator's reboots): start as a fresh load.
  vexo::ResetDriverState();
  return vexo::ModuleEntryWith(vexo::kStartupRoutines, ImageHandle, SystemTable);
}
