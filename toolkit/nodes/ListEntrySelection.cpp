// The selection of a submenu over a special list: boot this entry, run a legacy action, tell a
// driver, choose a legacy group, refresh a drive, driver health, or launch a firmware-volume
// file or one of a list of file paths. Launches happen only at the full access level, through
// the launchers whose image load applies the platform's verification.
#include "boot/flow/BootFlowState.h"
#include "boot/legacy/LegacyGroups.h"
#include "boot/options/LaunchLoadOption.h"
#include "boot/security/HddSecurityState.h"
#include "engine/browser/DriverHealth.h"
#include "engine/cache/SettingsStore.h"
#include "engine/forms/IfrAccessors.h"

#include <iterator>
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/LaunchScene.h"
#include "toolkit/nodes/ListTemplates.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/repaint/GopScreen.h"

#include <uefi/BoardPointer.h>

namespace vexo::toolkit {
namespace {

constexpr UINTN kMaxPathChars = 260;

// Whether a launch may start at all: not while a reset waits (the page asks to save and reset
// first), not while the boot flow forbids booting, and only at the full access level.
BOOLEAN MayLaunch() {
  if (gResetOnExit != 0) {
    AskSaveAndReset();
    return FALSE;
  }
  if (gBootFlow.Condition == Condition::BootingNotAllowed) return FALSE;
  return gForms.Access != AccessLevel::Limited;
}

BOARD_POINTER_PROTOCOL *PointerInterface() {
  return gToolkit.PointerDevice ? gToolkit.PointerDevice->GetInterface() : nullptr;
}

// Each "|"-separated path is tried on every file system until one starts.
BOOLEAN LaunchPathList(const CHAR16 *List) {
  CHAR16 path[kMaxPathChars];
  for (const CHAR16 *p = List; p != nullptr && *p != 0;) {
    UINTN n = 0;
    for (; *p != 0 && *p != u'|'; ++p) {
      if (n + 1 < kMaxPathChars) path[n++] = *p;
    }
    path[n] = 0;
    if (*p == u'|') ++p;
    if (n > 0 && !EFI_ERROR(LaunchFileOnAnyFileSystem(path))) return TRUE;
  }
  return FALSE;
}

BOOLEAN SelectListEntry(const ActionVariableEntry &List, SetupControl *Control, UINT16 N) {
  switch (List.ActionCode) {
    case kListBootMenu: {
      if (!MayLaunch()) return TRUE;
      const LaunchScene scene = BeforeLaunch();
      LaunchBootMenuEntry(N, 0);
      AfterLaunch(scene);
      return TRUE;
    }
    case kListLegacyActions: {
      ExitItemHandler handler = FindExitItemHandler(N);
      if (handler != nullptr) handler();
      return TRUE;
    }
    case kListDynamicPages:
      NotifyQuestionChanged((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, N, 0);
      return TRUE;
    case kListLegacyGroups:
      SelectLegacyGroup(N);
      return TRUE;
    case kListHardDisks:
      RefreshHddSecurityVariable(N);
      return TRUE;
    case kListDriverHealth:
      CountDriverHealthControllers(N);
      return TRUE;
    case kListDriverHealthChildren:
      HandleDriverHealthChild(Control, N);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// What a launch leaves behind it: the screen, the pointer stopped, the graphics mode.
LaunchScene BeforeLaunch() {
  LaunchScene scene;
  CGopScreen *screen = GetGopScreen();
  if (screen != nullptr && screen->GraphicsOutput != nullptr && screen->GraphicsOutput->Mode != nullptr) {
    SaveScreen(screen);
    scene.Mode = screen->GraphicsOutput->Mode->Mode;
    scene.HasMode = TRUE;
  }
  if (BOARD_POINTER_PROTOCOL *pointer = PointerInterface(); pointer != nullptr && pointer->Pause != nullptr)
    pointer->Pause(pointer);
  return scene;
}

// The pointer back, the setup's graphics mode and screen, the page's values read again and the
// page shown again.
VOID AfterLaunch(const LaunchScene &Scene) {
  if (BOARD_POINTER_PROTOCOL *pointer = PointerInterface(); pointer != nullptr && pointer->Resume != nullptr)
    pointer->Resume(pointer);
  CGopScreen *screen = GetGopScreen();
  if (Scene.HasMode && screen != nullptr && screen->GraphicsOutput != nullptr) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = screen->GraphicsOutput;
    if (gop->Mode != nullptr && gop->Mode->Mode != Scene.Mode) gop->SetMode(gop, Scene.Mode);
    RestoreScreen(screen);
  }
  LayoutNode *page = gToolkit.Pages.ShownRoot;
  UpdateNodeValues(page);
  RefreshNodeTree(page);
  ShowPage(page, gToolkit.Pages.FocusedDescriptor);
}


BOOLEAN SelectSpecialControl(SetupControl *Control, LayoutNode *Node) {
  UINT16 n = 0;
  if (Control == nullptr || FindConditionTest(Control, &n) == nullptr) return FALSE;
  const ActionVariableEntry *list = FindListEntry(GetConditionVariableIndex(Control));
  if (list == nullptr) return FALSE;
  if ((list->Flags & kListFlagList) != 0) return SelectListEntry(*list, Control, n);
  if ((list->Flags & (kListFlagLaunch | kListFlagPathList)) == 0) return FALSE;
  if (!MayLaunch()) return TRUE;
  const LaunchScene scene = BeforeLaunch();
  BOOLEAN started = FALSE;
  if ((list->Flags & kListFlagLaunch) != 0) started = !EFI_ERROR(LaunchFirmwareVolumeFile(&list->VariableGuid));
  if (!started && (list->Flags & kListFlagPathList) != 0) {
    CHAR16 names[kSetupVariableNameChars + 1] = {};
    for (UINTN i = 0; i < kSetupVariableNameChars; ++i) names[i] = list->Name[i];
    started = LaunchPathList(names);
  }
  AfterLaunch(scene);
  if (!started) ShowLaunchWarning();
  return TRUE;
}

}  // namespace vexo::toolkit
