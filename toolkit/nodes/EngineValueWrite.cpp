// A new value of an engine question (event 9): written into the working copy at the question's
// (variable, offset, width), the driver's callback run for an interactive question, the page
// refreshed and a reset noted for the questions that need one. Nothing reaches a variable store
// before the save; a refused callback leaves the cache as the engine's callback path left it.
#include <cstring>

#include "boot/legacy/OptionDeletion.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/RowRefresh.h"

namespace vexo::toolkit {
namespace {

constexpr UINT16 kNoDestination = 0xFFFF;
constexpr UINT32 kDeleteBootVariable = 9;
constexpr UINT32 kDeleteDriverVariable = 25;
constexpr UINT32 kEditValueStyle = 65554;

BOOLEAN IsInteractive(const SetupControl *Control) { return (Control->ControlFlags & kControlInteractive) != 0; }

UINT32 QuestionOffset(const SetupControl *Control) {
  return GetQuestionOffset(QuestionOpcodeOf(Control), Control->HiiHandle);
}

// CHANGING and CHANGED for an interactive question; the node's text is shown again from the
// cache when the driver refused.
EFI_STATUS RunCallback(SetupControl *Control, NodeDescriptor *Descriptor) {
  if (!IsInteractive(Control)) return EFI_SUCCESS;
  const EFI_STATUS status = CallControlCallback(Control, Control->QuestionId, 0, kEngineActionChange);
  if (EFI_ERROR(status)) {
    if (LayoutNode *node = FindNodeByDescriptor(Descriptor, gToolkit.Pages.ShownRoot)) {
      if (node->DirtyLevel < kDirtyText) node->DirtyLevel = kDirtyText;
    }
  }
  return status;
}

// The old value kept for the callback, then the new bytes into the working copy.
EFI_STATUS WriteQuestionBytes(SetupControl *Control, const VOID *Bytes, UINTN Width) {
  if (Bytes == nullptr || Width == 0) return EFI_INVALID_PARAMETER;
  KeepOldValue(Control);
  return WriteCachedValue(Control->VariableIndex, QuestionOffset(Control), Width, Bytes);
}

}  // namespace

VOID ShowFormPageById(UINT16 PageId) {
  for (UINT32 i = 0; i < PageCount(gForms.Tables); ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (page == nullptr || page->PageId != PageId) continue;
    ShowFormPage((UINT16)i);
    return;
  }
}

namespace {

VOID RefreshCurrentRows() { UpdateAndRefresh(gToolkit.Pages.ShownRoot); }

VOID WriteSubmenu(SetupControl *Control, NodeDescriptor *Descriptor) {
  LayoutNode *node = FindNodeByDescriptor(Descriptor, gToolkit.Pages.ShownRoot);
  const BOOLEAN handled = SelectSpecialControl(Control, node);
  if (Control->DestinationPageId == kNoDestination) return;
  KeepOldValue(Control);
  if (!IsInteractive(Control)) {
    if (!handled) ShowFormPageById(Control->DestinationPageId);
    return;
  }
  BuildPopupListPage();
  SetPopupListData(ResidentPageRoot(2), Descriptor);
  const EFI_STATUS status = CallControlCallback(Control, Control->QuestionId, 0, kEngineActionChange);
  // The control's options were for the popups its callback opened; later ones list their items.
  SetPopupListData(ResidentPageRoot(2), nullptr);
  if (!EFI_ERROR(status) || status == EFI_INVALID_PARAMETER) {
    ShowFormPageById(Control->DestinationPageId);
  } else {
    ShowFormPage(Control->PageIndex);
  }
}

// Dates and times go to their home at once (the clock, the wake-up time, or a varstore's
// working copy), the detail's fields over the present value. Either way (Set or Cancel) the box
// shows its value read again: the boxes keep no value of their own.
VOID WriteDateTime(SetupControl *Control, NodeDescriptor *Descriptor, const EFI_TIME *Detail) {
  if (LayoutNode *node = FindNodeByDescriptor(Descriptor, gToolkit.Pages.ShownRoot)) {
    if (node->DirtyLevel < kDirtyValue) node->DirtyLevel = kDirtyValue;
  }
  if (Detail != nullptr) {
    EFI_TIME time{};
    if (EFI_ERROR(ReadDateTimeValue(Control, &time))) return;
    if (Control->ControlType == (UINT16)ControlType::Date) {
      time.Year = Detail->Year;
      time.Month = Detail->Month;
      time.Day = Detail->Day;
    } else {
      time.Hour = Detail->Hour;
      time.Minute = Detail->Minute;
      time.Second = Detail->Second;
    }
    KeepOldValue(Control);
    if (EFI_ERROR(WriteDateTimeValue(Control, time))) return;
    const UINT8 storage = QuestionFieldOr<UINT8>(QuestionOpcodeOf(Control), 13, 0) & EFI_QF_DATE_STORAGE;
    if (storage == QF_DATE_STORAGE_NORMAL && EFI_ERROR(RunCallback(Control, Descriptor))) return;
  }
  RefreshAfterValueChange();
}

// A language chosen: when the platform language's code changed, every page refreshes.
VOID NoteLanguage() {
  UINT64 size = 0;
  auto *code = static_cast<CHAR8 *>(CopyCachedVariable(kPlatformLangIndex, &size));
  if (code == nullptr) return;
  CHAR8 fresh[sizeof(PageState::LanguageCode)] = {};
  std::memcpy(fresh, code, size < sizeof(fresh) - 1 ? (UINTN)size : sizeof(fresh) - 1);
  FreeAndClear(&code);
  CHAR8 *kept = gToolkit.Pages.LanguageCode;
  if (std::memcmp(fresh, kept, sizeof(fresh)) == 0) return;
  std::memcpy(kept, fresh, sizeof(fresh));
  gToolkit.Pages.RefreshAllRequested = TRUE;
}

BOOLEAN WriteOneOf(SetupControl *Control, NodeDescriptor *Descriptor, const VOID *Detail) {
  auto *options = static_cast<EngineOptionList *>(Descriptor->OptionList);
  if (Detail == nullptr || options == nullptr) return FALSE;
  UINT16 index = 0;
  std::memcpy(&index, Detail, sizeof(index));
  if (index >= options->Count || options->Entries == nullptr) return FALSE;
  const UINT64 value = options->Entries[index].Value;
  const UINTN width = GetQuestionStorageWidth(Control);
  if (width > sizeof(value) || EFI_ERROR(WriteQuestionBytes(Control, &value, width))) return FALSE;
  const BOOLEAN accepted = !EFI_ERROR(RunCallback(Control, Descriptor));
  PageState &pages = gToolkit.Pages;
  if (Control->VariableIndex == kPlatformLangIndex) NoteLanguage();
  if (index != 0 && Control->VariableIndex == kDeleteBootVariable) DeleteBootOption((UINT16)value);
  if (index != 0 && Control->VariableIndex == kDeleteDriverVariable) DeleteDriverOption((UINT16)value);
  if (index != 0 && (Control->VariableIndex == kDeleteBootVariable || Control->VariableIndex == kDeleteDriverVariable))
    SelectEnginePageById(pages.EnginePageId);
  if (pages.RefreshAllRequested) {
    RefreshAllPages();
    pages.RefreshAllRequested = FALSE;
    RefreshNodeTree(pages.ShownRoot);
    return accepted;
  }
  RefreshCurrentRows();
  return accepted;
}

BOOLEAN WriteCheckBox(SetupControl *Control, NodeDescriptor *Descriptor, const VOID *Detail) {
  if (EFI_ERROR(WriteQuestionBytes(Control, Detail, GetQuestionStorageWidth(Control)))) return FALSE;
  const BOOLEAN accepted = !EFI_ERROR(RunCallback(Control, Descriptor));
  RefreshCurrentRows();
  return accepted;
}

VOID OpenPasswordDialog(NodeDescriptor *Descriptor) {
  BuildPasswordPage();
  LayoutNode *root = ResidentPageRoot(1);
  if (root == nullptr) return;
  CreateNodeWidgets(root);
  BindNodeTree(root, kBindWidgets);
  SetPasswordDialogData(root, Descriptor);
  ShowPage(root, nullptr);
}

VOID WriteAction(SetupControl *Control, NodeDescriptor *Descriptor) {
  RouteActionConfig(Control);
  RunCallback(Control, Descriptor);
}

// The page's edit values shown again from the cache after a refused callback.
VOID RaiseValueRows(LayoutNode *Node) {
  if (Node == nullptr) return;
  if (Node->StyleId == kEditValueStyle) {
    if (Node->DirtyLevel < kDirtyValue) Node->DirtyLevel = kDirtyValue;
    if (Node->Parent != nullptr && Node->Parent->DirtyLevel < kDirtyText) Node->Parent->DirtyLevel = kDirtyText;
  }
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) RaiseValueRows(child);
}

BOOLEAN WriteOther(SetupControl *Control, NodeDescriptor *Descriptor, const VOID *Detail) {
  if (EFI_ERROR(WriteQuestionBytes(Control, Detail, GetQuestionStorageWidth(Control)))) return FALSE;
  if (EFI_ERROR(RunCallback(Control, Descriptor))) {
    RaiseValueRows(gToolkit.Pages.ShownRoot);
    return FALSE;
  }
  gToolkit.ReadoutsPaused = TRUE;
  RefreshAfterValueChange();
  gToolkit.ReadoutsPaused = FALSE;
  return TRUE;
}

BOOLEAN NeedsResetCheck(ControlType Type) {
  switch (Type) {
    case ControlType::String:
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::OrderedList:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

SetupControl *EngineControlOf(const NodeDescriptor *Descriptor) {
  if (!HasDescriptor(Descriptor) || Descriptor->Kind != kDescriptorEngineControl || Descriptor->SubKind == 0)
    return nullptr;
  // A form page and its row list carry the engine page, not a control.
  if (Descriptor->SubKind == kSubKindFormPage || Descriptor->SubKind == kSubKindRowList) return nullptr;
  return static_cast<SetupControl *>(Descriptor->Data);
}

VOID UpdateAndRefresh(LayoutNode *Root) {
  UpdateNodeValues(Root);
  RefreshNodeTree(Root);
}

VOID WriteEngineValue(NodeDescriptor *Descriptor, VOID *Detail) {
  SetupControl *control = EngineControlOf(Descriptor);
  if (control == nullptr) return;
  const auto type = (ControlType)control->ControlType;
  BOOLEAN changed = FALSE;  // a value the driver accepted is in the working copy
  switch (type) {
    case ControlType::Submenu: WriteSubmenu(control, Descriptor); break;
    case ControlType::Date:
    case ControlType::Time: WriteDateTime(control, Descriptor, static_cast<const EFI_TIME *>(Detail)); break;
    case ControlType::OneOf: changed = WriteOneOf(control, Descriptor, Detail); break;
    case ControlType::CheckBox: changed = WriteCheckBox(control, Descriptor, Detail); break;
    case ControlType::Password: OpenPasswordDialog(Descriptor); break;
    case ControlType::Action: WriteAction(control, Descriptor); break;
    default: changed = WriteOther(control, Descriptor, Detail); break;
  }
  // A refused or failed change needs no reset.
  if (changed && NeedsResetCheck(type) && (control->ControlFlags & kControlResetRequired) != 0) gResetOnExit = 1;
}

}  // namespace vexo::toolkit
