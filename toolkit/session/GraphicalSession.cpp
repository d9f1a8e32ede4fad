// Entering the graphical setup and leaving it: the mode and the screen record, the pointer,
// the image package for the session's time, the session itself, and the teardown that ends
// with the reset the engine or Save & Exit asked for.
#include "toolkit/session/GraphicalSession.h"

#include <uefi/BoardPointer.h>
#include <uefi/ResourcePackage.h>

#include <memory>
#include <new>

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/SetupEntryPath.h"
#include "boot/screen/PlatformStrings.h"
#include "engine/browser/FormBrowser2.h"
#include "engine/cache/SettingsStore.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/input/PointerDevice.h"
#include "toolkit/keyboard/KeyboardBridge.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/repaint/GopScreen.h"

namespace vexo::toolkit {
namespace {

constexpr float kAuthoredWidth = 1024.0f;
constexpr float kAuthoredHeight = 768.0f;
constexpr UINT16 kResetControlPort = 0xCF9;
constexpr UINT8 kResetControlEnabled = 0x08;
constexpr UINT8 kFullReset = 0x0E;

RESOURCE_PACKAGE_READER_PROTOCOL *LocateResourceReader() {
  VOID *iface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&RESOURCE_PACKAGE_READER_PROTOCOL_GUID), nullptr, &iface)))
    return nullptr;
  return static_cast<RESOURCE_PACKAGE_READER_PROTOCOL *>(iface);
}

// The session's last picture: black, with one Blt; nothing when the buffer cannot be had.
VOID ClearScreen(EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop, UINT32 Width, UINT32 Height) {
  const UINTN pixels = (UINTN)Width * Height;
  std::unique_ptr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL[]> black(new (std::nothrow) EFI_GRAPHICS_OUTPUT_BLT_PIXEL[pixels]());
  if (!black) return;
  Gop->Blt(Gop, black.get(), EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, (UINTN)Width * 4);
}

VOID ReleaseBackdrop() {
  LayoutNode &backdrop = gToolkit.Session.BackdropNode;
  if (backdrop.Widget != nullptr) DetachNodeWidgets(&backdrop);
  FreePropertyList(backdrop.Properties);
  backdrop = {};
}

// A reset that is due runs the board's routines first, then the reset control register when
// the board enables it, else ResetSystem. Neither returns on a board.
VOID ResetWhenDue() {
  if (gResetOnExit == 0 && !gToolkit.Session.ResetRequested) return;
  RunHook(HookId::HOOK_BEFORE_RESET, EmptyMethod);
  if ((IoRead8(kResetControlPort) & kResetControlEnabled) != 0) {
    IoWrite8(kResetControlPort, kFullReset);
    return;
  }
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

}  // namespace

VOID SelectGopMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput) {
  if (GraphicsOutput == nullptr || GraphicsOutput->Mode == nullptr) return;
  for (UINT32 mode = 0; mode < GraphicsOutput->Mode->MaxMode; ++mode) {
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info = nullptr;
    UINTN size = 0;
    if (EFI_ERROR(GraphicsOutput->QueryMode(GraphicsOutput, mode, &size, &info)) || info == nullptr) return;
    const BOOLEAN wide = info->HorizontalResolution == 1024;
    gBS->FreePool(info);
    if (!wide) continue;
    if (GraphicsOutput->Mode->Mode != mode) GraphicsOutput->SetMode(GraphicsOutput, mode);
    return;
  }
}

BOOLEAN IsGraphicalSessionRunning() { return gToolkit.Session.Running; }

EFI_STATUS RunGraphicalSession(EFI_HANDLE, EFI_SYSTEM_TABLE *) {
  VOID *iface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID), nullptr, &iface)) ||
      iface == nullptr) {
    return EFI_NOT_FOUND;
  }
  auto *gop = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL *>(iface);
  SelectGopMode(gop);
  const UINT32 width = gop->Mode->Info->HorizontalResolution;
  const UINT32 height = gop->Mode->Info->VerticalResolution;
  gToolkit.ScreenWidth = width;
  gToolkit.ScreenHeight = height;
  if (width != 1024 || height != 768) {
    gToolkit.ScaleX = (float)width / kAuthoredWidth;
    gToolkit.ScaleY = (float)height / kAuthoredHeight;
  }
  CGopScreen *screen = GetGopScreen();
  if (screen == nullptr) return EFI_OUT_OF_RESOURCES;
  InitGopScreen(screen, gop);
  CGuiManager *manager = GetGuiManager();
  if (manager == nullptr) return EFI_OUT_OF_RESOURCES;
  // Without the board's pointer nothing has been shown yet: the caller's text fallback takes over.
  const EFI_STATUS pointer = StartPointerDevice(manager, width, height);
  if (pointer == EFI_NOT_FOUND) return EFI_NOT_FOUND;
  if (EFI_ERROR(pointer)) return pointer;

  // A reset or power-off that unwinds through the session on the host (its ResetSystem never
  // returns) still lets the pages' widgets go; their pool blocks go with the platform.
  struct WidgetsRelease {
    ~WidgetsRelease() {
      pages::ForgetFrameWidgets();
      pages::ReleaseResidentPages();
      LayoutNode &backdrop = gToolkit.Session.BackdropNode;
      if (backdrop.Widget != nullptr) DetachNodeWidgets(&backdrop);
    }
  } release;
  RESOURCE_PACKAGE_READER_PROTOCOL *resources = LocateResourceReader();
  if (resources != nullptr && resources->RegisterPackage != nullptr) resources->RegisterPackage(&kImagePackageGuid);
  RunGraphicalSetup();
  if (resources != nullptr && resources->UnregisterPackage != nullptr) resources->UnregisterPackage(&kImagePackageGuid);

  ClearScreen(gop, width, height);
  EndGraphicalSession();
  // The frame's rows name the engine's tables: they go before the tables do. The backdrop is
  // made again by the next session.
  pages::FreeAdvancedFrame();
  ReleaseBackdrop();
  // Also what a preparation that failed half-way had prepared.
  EndSetupEngineSession();
  gToolkit.Session.EnginePrepared = FALSE;
  ResetWhenDue();
  return EFI_SUCCESS;
}

VOID EndGraphicalSession() {
  CPointerDevice *device = gToolkit.PointerDevice.get();
  BOARD_POINTER_PROTOCOL *pointer = device != nullptr ? device->GetInterface() : nullptr;
  if (pointer != nullptr && pointer->Stop != nullptr) pointer->Stop(pointer);
  CloseKeyboardBridge();
  ReleaseGuiFonts();
}

}  // namespace vexo::toolkit

namespace vexo {

VOID SelectGopMode() {
  VOID *iface = nullptr;
  if (gBS == nullptr ||
      EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID), nullptr, &iface))) {
    return;
  }
  toolkit::SelectGopMode(static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL *>(iface));
}

EFI_STATUS EnterGraphicalSetup() {
  if (gBootFlow.PostKeyTimer != nullptr) {
    gBS->SetTimer(gBootFlow.PostKeyTimer, TimerCancel, 0);
    CloseEventAndClear(&gBootFlow.PostKeyTimer);
  }
  gBrowser.SetupRunning = TRUE;
  ApplyPlatformStrings();
  const EFI_STATUS status = toolkit::RunGraphicalSession(gImageHandle, gST);
  gBrowser.SetupRunning = FALSE;
  return status;
}

}  // namespace vexo
