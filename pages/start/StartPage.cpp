// The start page: its buttons in the order "FPLayoutOrder" keeps (when that order is sound),
// the order a drag leaves written back only when the settings are saved, and the buttons'
// routines: the setup screens, leaving the graphical setup, the UEFI shell (full access only),
// the boot page and the BBS menu.
#include "pages/start/StartPages.h"

#include <cstring>

#include "boot/options/LaunchLoadOption.h"
#include "boot/screen/BootScreen.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/FormsState.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/PageSlots.h"
#include "pages/start/StartLayouts.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/LaunchScene.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/session/GraphicalSession.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;
using toolkit::ResidentPage;

constexpr UINT32 kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT16 kMaxStartButtons = 9;
constexpr EFI_GUID kShellFileGuid = {0xc57ad6b7, 0x0515, 0x40a8, {0x9d, 0x21, 0x55, 0x16, 0x52, 0x85, 0x4e, 0x37}};
constexpr const CHAR16 *kShellFileName = u"shell.efi";

// The table indexes of the rows under the stack, in table order; their count.
UINT16 ButtonRows(const StaticPageTable &Table, UINT16 *Rows) {
  UINT16 count = 0;
  for (UINTN i = 0; i < Table.Rows.size() && count < kMaxStartButtons; ++i) {
    if (Table.Rows[i].ParentKey == kStartStackKey) Rows[count++] = (UINT16)i;
  }
  return count;
}

// The stored order when it is sound, else the table's.
UINT16 *ReadButtonOrder(const UINT16 *Rows, UINT16 Count) {
  auto *order = static_cast<UINT16 *>(AllocateZeroPool(Count * sizeof(UINT16)));
  if (order == nullptr) return nullptr;
  UINTN size = 0;
  VOID *stored = ReadVariableAlloc(kStartPageOrderName, &kStartPageOrderGuid, nullptr, &size);
  if (!ValidStartPageOrder(static_cast<const UINT16 *>(stored), stored != nullptr ? size : 0, Rows, Count, order)) {
    std::memcpy(order, Rows, Count * sizeof(UINT16));
  }
  FreeAndClear(&stored);
  return order;
}

VOID ShowRoot(LayoutNode *Root) {
  if (Root != nullptr) toolkit::ShowPage(Root, nullptr);
}

}  // namespace

BOOLEAN ValidStartPageOrder(const UINT16 *Stored, UINTN StoredBytes, const UINT16 *Allowed, UINT16 Count,
                            UINT16 *Out) {
  if (Stored == nullptr || Count == 0 || StoredBytes != Count * sizeof(UINT16)) return FALSE;
  UINT16 entries[kMaxStartButtons];
  if (Count > kMaxStartButtons) return FALSE;
  std::memcpy(entries, Stored, StoredBytes);
  for (UINT16 i = 0; i < Count; ++i) {
    BOOLEAN allowed = FALSE;
    for (UINT16 j = 0; j < Count; ++j) allowed = allowed || entries[i] == Allowed[j];
    for (UINT16 j = 0; j < i; ++j) allowed = allowed && entries[j] != entries[i];
    if (!allowed) return FALSE;
  }
  std::memcpy(Out, entries, StoredBytes);
  return TRUE;
}

VOID BuildStartPage() {
  StartPagesState &start = gPages.StartPages;
  const StaticPageTable &table = StartPageLayoutTable();
  UINT16 rows[kMaxStartButtons];
  const UINT16 count = ButtonRows(table, rows);
  UINT16 *order = ReadButtonOrder(rows, count);
  StaticPage fresh;
  const EFI_STATUS status = order != nullptr ? BuildStaticPage(table, &fresh) : EFI_OUT_OF_RESOURCES;
  if (EFI_ERROR(status)) {
    FreeAndClear(&order);
    DebugPrint(kDebugError, u"Start page not built: %r\n", status);
    return;
  }
  // The buttons stand on the stack in the order, each once.
  LayoutNode *stack = toolkit::FindNodeById(fresh.Root(), kStartStackKey);
  stack->FirstChild = nullptr;
  for (UINT16 k = 0; k < count; ++k) toolkit::AppendChildNode(stack, &fresh.Nodes[order[k]]);
  toolkit::StaticItemRoutines *data = toolkit::StaticRoutinesOf(stack->Descriptor);
  data->Target = (UINT64)(UINTN)&start.StartPageOrder;
  data->TargetSize = count * sizeof(UINT16);
  // An order dragged but not saved is dropped with the page it was made on.
  ReleaseStaticPage(&start.Start);
  FreeAndClear(&start.StartPageOrder);
  start.Start = fresh;
  start.StartPageOrder = order;
  start.StartPageButtonCount = count;
  gToolkit.Pages.WidgetTreeChanged = TRUE;
  ResidentSlot(ResidentPage::Start) = fresh.Root();
}

// A write that fails keeps the order, so that a later save can still write it.
VOID SaveStartPageOrder() {
  StartPagesState &start = gPages.StartPages;
  if (start.StartPageOrder == nullptr || start.StartPageButtonCount == 0) return;
  const EFI_STATUS status =
      gRT->SetVariable(const_cast<CHAR16 *>(kStartPageOrderName), const_cast<EFI_GUID *>(&kStartPageOrderGuid),
                       kOrderAttributes, start.StartPageButtonCount * sizeof(UINT16), start.StartPageOrder);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Start page order not stored: %r\n", status);
    return;
  }
  FreeAndClear(&start.StartPageOrder);
}

EFI_STATUS EnterSetupFromStartPage(NodeDescriptor *, VOID *) {
  toolkit::StartGraphicalSetup();
  return EFI_SUCCESS;
}

EFI_STATUS LeaveStartPage(NodeDescriptor *, VOID *) {
  if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) manager->QuitFlag = TRUE;
  return EFI_SUCCESS;
}

// The shell from the firmware volume, else "shell.efi" from the first file system where it
// starts; the screen and its resolution come back afterwards. Only at the full access level.
EFI_STATUS LaunchShellFromStartPage(NodeDescriptor *, VOID *) {
  if (gForms.Access != AccessLevel::Full) return EFI_SUCCESS;
  const UINT32 width = gToolkit.ScreenWidth, height = gToolkit.ScreenHeight;
  const toolkit::LaunchScene scene = toolkit::BeforeLaunch();
  EFI_STATUS status = LaunchFirmwareVolumeFile(&kShellFileGuid);
  if (EFI_ERROR(status)) status = LaunchFileOnAnyFileSystem(kShellFileName);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Shell did not start: %r\n", status);
  const EFI_STATUS mode = SetGopModeNearestTo(width, height);
  if (EFI_ERROR(mode)) DebugPrint(kDebugError, u"Setup resolution not restored: %r\n", mode);
  toolkit::AfterLaunch(scene);
  return status;
}

// The boot page is made again from the stored order unless an edit of it is still unwritten
// (a refused write); the BBS menu lists the entries as they are now.
EFI_STATUS OpenBootPage(NodeDescriptor *, VOID *) {
  if (gPages.DashboardBootOrder == nullptr) BuildBootPage();
  ShowRoot(ResidentSlot(ResidentPage::Boot));
  return EFI_SUCCESS;
}

EFI_STATUS OpenBbsMenuPage(NodeDescriptor *, VOID *) {
  BuildBbsMenuPage();
  ShowRoot(ResidentSlot(ResidentPage::BbsMenu));
  return EFI_SUCCESS;
}

VOID ReleaseStartPages() {
  StartPagesState &start = gPages.StartPages;
  ReleaseStaticPage(&start.Start);
  FreeAndClear(&start.StartPageOrder);
  ReleaseBootPage();
  ReleaseBbsMenuPage();
  ResidentSlot(ResidentPage::Start) = nullptr;
}

}  // namespace vexo::pages
