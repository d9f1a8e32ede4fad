// The session's screen and what runs on it: the root views, tooltip and cursor, the repaint
// manager, the resident pages, the backdrop, the fonts and the replaced post-manager
// routines; then the boot menu when it was asked for, the update utility or the setup
// screens, and the main loop.
#include <uefi/Hob.h>

#include "boot/flow/BootFlowState.h"
#include "engine/core/UpdateRequestVariable.h"
#include "boot/options/BootMenu.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/SystemServices.h"
#include "pages/PageServices.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/session/GraphicalSession.h"
#include "toolkit/session/PostManagerSlots.h"
#include "toolkit/text/GuiFonts.h"
#include "toolkit/text/TooltipBox.h"
#include "toolkit/view/RootWidget.h"
#include "update/FlashUtility.h"

namespace vexo::toolkit {
namespace {

// The backdrop's five rows; its height is 786, a little more than the authored screen.
constexpr StyleRow kBackdropStyleTable[] = {
    StyleValue(kBackdropStyle, 301, 0),    StyleValue(kBackdropStyle, 302, 0),
    StyleValue(kBackdropStyle, 303, 1024), StyleValue(kBackdropStyle, 304, 786),
    StyleValue(kBackdropStyle, 306, 0xFF000000), StyleEnd(kBackdropStyle), kStyleTableEnd};


using PageBuilder = VOID (*)();
constexpr PageBuilder kResidentPageBuilders[kResidentPageSlots] = {
    pages::BuildStartPage,    pages::BuildMessageBoxPage, pages::BuildBootPage,    pages::BuildPasswordPage,
    pages::BuildBbsMenuPage,  pages::BuildPopupListPage,  pages::BuildProgressPage,
};

// The root widget's screen view of the mode's size, its content view under it, the tooltip
// and the cursor (made once; later sessions reuse them), and the repaint manager on them.
EFI_STATUS BuildScreen() {
  CRootWidget *root = GetRootWidget();
  if (root == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINT32 width = gToolkit.ScreenWidth, height = gToolkit.ScreenHeight;
  root->SetScreenSize(width, height);
  CView *screen = root->GetScreenView();
  screen->SetWidth((INT32)width);
  screen->SetHeight((INT32)height);
  screen->SetHasContent(FALSE);
  CView *content = root->GetContentView();
  content->SetWidth((INT32)width);
  content->SetHeight((INT32)height);
  if (root->GetTooltipWidget() == nullptr) root->SetTooltipWidget(CTooltipBox::Make(screen));
  if (root->GetCursorWidget() == nullptr) root->SetCursorWidget(CreateCursorWidget(screen));
  CView *tooltip = root->GetTooltipWidget() != nullptr ? root->GetTooltipWidget()->GetView() : nullptr;
  CView *cursor = root->GetCursorWidget() != nullptr ? root->GetCursorWidget()->GetView() : nullptr;
  const EFI_STATUS status = AttachScreen(GetRepaintManager(), screen, tooltip, cursor);
  if (EFI_ERROR(status)) return status;
  if (cursor != nullptr) {
    cursor->SetX((INT32)(width / 2));
    cursor->SetY((INT32)(height / 2));
  }
  CPointerDispatcher *dispatcher = GetPointerDispatcher();
  if (dispatcher != nullptr && dispatcher->GetCurrentRootView() != content) dispatcher->PushRootView(content);
  return EFI_SUCCESS;
}

VOID BuildResidentPages() {
  for (UINTN i = 0; i < kResidentPageSlots; ++i) {
    kResidentPageBuilders[i]();
    LayoutNode *root = gToolkit.Session.ResidentPages[i];
    if (root == nullptr) continue;
    CreateNodeWidgets(root);
    BindNodeTree(root, kBindWidgets);
  }
}

VOID BuildBackdrop() {
  SessionState &session = gToolkit.Session;
  LayoutNode &backdrop = session.BackdropNode;
  backdrop = {};
  session.BackdropDescriptor = {kDescriptorStaticItem, 0};
  backdrop.Descriptor = &session.BackdropDescriptor;
  backdrop.WidgetKind = Code(WidgetKind::PageContainer);
  backdrop.StyleId = kBackdropStyle;
  ApplyStyleTable(&backdrop, kBackdropStyleTable);
}

BOOLEAN UpdateRequestedByVariable() {
  UINT8 value = 0;
  UINTN size = sizeof(value);
  const EFI_STATUS status = gRT->GetVariable(const_cast<CHAR16 *>(u"EnterGlimUpdate"),
                                             const_cast<EFI_GUID *>(&kEnterGlimUpdateGuid), nullptr, &size, &value);
  return !EFI_ERROR(status) && size == sizeof(value) && value == 1;
}

}  // namespace

EFI_BOOT_MODE HobBootMode() {
  const auto *phit = static_cast<const EFI_HOB_HANDOFF_INFO_TABLE *>(GetSystemConfigTable(&EFI_HOB_LIST_GUID));
  if (phit == nullptr || phit->Header.HobType != EFI_HOB_TYPE_HANDOFF) return BOOT_WITH_FULL_CONFIGURATION;
  return phit->BootMode;
}

VOID RunGraphicalSetup() {
  if (EFI_ERROR(BuildScreen())) return;
  SessionState &session = gToolkit.Session;
  session.Running = TRUE;
  BuildResidentPages();
  BuildBackdrop();
  LoadGuiFonts();
  ReplacePostManagerRoutines();
  if (CurrentPostState() == PostState::BootMenu) {
    gBootMenu.EnterSetupRequest = 0;
    ShowBootMenuPopup();
    gBootMenu.EnterSetupRequest = 1;
  }
  SetPostState(PostState::TransientBox);
  const EFI_BOOT_MODE mode = HobBootMode();
  if (mode == BOOT_ON_FLASH_UPDATE || mode == BOOT_IN_RECOVERY_MODE) {
    update::StartFlashUtility(0, 0, 0);
  } else {
    StartGraphicalSetup();
  }
  if (UpdateRequestedByVariable()) update::StartFlashUtility(0, 0, 0);
  RunGuiMainLoop(GetGuiManager());
  RestorePostManagerRoutines();
  session.Running = FALSE;
}

}  // namespace vexo::toolkit
