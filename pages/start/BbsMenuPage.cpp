// The BBS menu: a button per boot-menu entry, its name kept as a temporary string of the
// driver's package; activating one boots that entry now (the toolkit's entry event), Back or Esc
// asks whether to go back to the start page.
#include <vector>

#include "boot/options/BootMenu.h"
#include "boot/options/BootOptionLists.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/dialogs/PageSlots.h"
#include "pages/dialogs/TemporaryStrings.h"
#include "pages/start/AddedRows.h"
#include "pages/start/StartLayouts.h"
#include "pages/start/StartPages.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;
using toolkit::ResidentPage;
using toolkit::StaticItemRoutines;

constexpr AddedRowTemplate kEntryTemplate = {toolkit::Code(toolkit::WidgetKind::Button),
                                             toolkit::Code(toolkit::ValueKind::Text), kBbsEntrySubKind};

// The entry's name under the k-th kept string id (made the first time).
BOOLEAN KeepEntryName(UINTN K, const CHAR16 *Name, EFI_STRING_ID *Id) {
  std::vector<EFI_STRING_ID> &names = gPages.StartPages.BbsEntryNames;
  if (K >= names.size()) {
    if (CheckPoolRoom(sizeof(EFI_STRING_ID)) != EFI_SUCCESS) return FALSE;
    names.push_back(0);
  }
  if (!KeepTemporaryString(&names[K], Name)) return FALSE;
  *Id = names[K];
  return TRUE;
}

// One button per entry that has a name (a hidden option's has none), in entry order.
EFI_STATUS AddEntryButtons(LayoutNode *List) {
  const EFI_STATUS listed = BuildBootMenuList();
  if (EFI_ERROR(listed)) DebugPrint(kDebugError, u"Boot-menu list not prepared: %r\n", listed);
  const UINT16 count = CountBootMenuEntries();
  UINTN made = 0;
  for (UINT16 i = 0; i < count; ++i) {
    const CHAR16 *name = GetBootMenuEntryName(i, 0, FALSE);
    EFI_STRING_ID id = 0;
    if (name == nullptr || !KeepEntryName(made, name, &id)) continue;
    LayoutNode *entry = AppendAddedRow(List, kEntryTemplate, kBbsEntryStyle, sizeof(StaticItemRoutines));
    if (entry == nullptr) return EFI_OUT_OF_RESOURCES;
    auto *data = static_cast<StaticItemRoutines *>(entry->Descriptor->Data);
    data->Header.StringId = id;
    data->Header.BlockSize = sizeof(StaticItemRoutines);
    data->EntryId = i;
    ++made;
  }
  return EFI_SUCCESS;
}

}  // namespace

VOID BuildBbsMenuPage() {
  const StaticPageTable &table = BbsMenuLayoutTable();
  StaticPage fresh;
  const EFI_STATUS status = BuildStaticPage(table, &fresh);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"BBS menu not built: %r\n", status);
    return;
  }
  ReleaseBbsMenuPage();
  gPages.StartPages.BbsMenu = fresh;
  gToolkit.Pages.WidgetTreeChanged = TRUE;
  ResidentSlot(ResidentPage::BbsMenu) = fresh.Root();
  const EFI_STATUS entries = AddEntryButtons(toolkit::FindNodeById(fresh.Root(), kBbsListKey));
  if (EFI_ERROR(entries)) DebugPrint(kDebugError, u"BBS menu entries not all made: %r\n", entries);
  toolkit::ApplyStyleTable(fresh.Root(), table.Styles);
}

VOID ReleaseBbsMenuPage() {
  StaticPage &page = gPages.StartPages.BbsMenu;
  if (LayoutNode *root = page.Root(); root != nullptr && root->Widget != nullptr) toolkit::DetachNodeWidgets(root);
  FreeAddedRows(toolkit::FindNodeById(page.Root(), kBbsListKey));
  ReleaseStaticPage(&page);
  ResidentSlot(ResidentPage::BbsMenu) = nullptr;
}

EFI_STATUS OnBbsMenuBack(NodeDescriptor *, VOID *) {
  toolkit::AskSaveAndExitSetup(kActionBbsMenu);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
