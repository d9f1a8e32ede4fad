// Labels of the entries of a dynamic submenu list: boot-menu names, dynamic pages, legacy
// groups, drives, form-set roots and driver health, each made the prompt of its copy.
#include <uefi/DevicePath.h>
#include <uefi/HiiPackage.h>
#include <uefi/Ifr.h>

#include "boot/options/BootOptionLists.h"
#include "boot/security/HddSecurityState.h"
#include "engine/browser/DriverHealth.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/hii/HiiStrings.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ListTemplates.h"

#include <cstring>

namespace vexo::toolkit {
namespace {

constexpr UINTN kHelpFieldOffset = 4;
constexpr UINTN kFormSetHelpField = 20;  // header, GUID, title
constexpr UINT32 kPageFormSetRoot = 0x20;

struct BbsLabel {
  UINT16 DeviceType;
  EFI_STRING_ID StringId;
};
// The driver's own strings of the BBS priority pages by BBS device type.
constexpr BbsLabel kBbsLabels[] = {
    {1, 108},     // "Floppy Drive BBS Priorities"
    {2, 106},     // "Hard Drive BBS Priorities"
    {3, 107},     // "CD/DVD ROM Drive BBS Priorities"
    {4, 112},     // "PCMCIA Device BBS Priorities"
    {5, 111},     // "USB Device BBS Priorities"
    {6, 109},     // "Network Device BBS Priorities"
    {0x80, 110},  // "BEV Device BBS Priorities"
};
constexpr EFI_STRING_ID kUnknownBbsLabel = 113;
constexpr EFI_STRING_ID kUsbBbsLabel = 111;

// The own string of the n-th boot option (hidden ones not counted) with a BBS path; 0 when none.
EFI_STRING_ID LegacyGroupLabel(UINT16 N) {
  UINT16 seen = 0;
  for (const BootOptionRecord &option : gBootOptions.Boot) {
    if (option.IsHidden() || !option.IsLegacy()) continue;
    if (seen++ != N) continue;
    if (option.DevicePath.size() < sizeof(BBS_BBS_DEVICE_PATH)) return kUnknownBbsLabel;
    BBS_BBS_DEVICE_PATH node;
    std::memcpy(&node, option.DevicePath.data(), sizeof(node));
    if (node.DeviceType == 2 && option.Description == u"USB") return kUsbBbsLabel;
    for (const BbsLabel &label : kBbsLabels) {
      if (label.DeviceType == node.DeviceType) return label.StringId;
    }
    return kUnknownBbsLabel;
  }
  return 0;
}

// Variable 4 as its store holds it: a count, then per entry the HII handle (four words), the
// prompt id and the help id.
BOOLEAN DynamicPageEntry(UINT16 N, UINT64 *Handle, UINT16 *Prompt, UINT16 *Help) {
  if (EFI_ERROR(RefreshCacheEntry(kDynamicPageEntriesIndex))) return FALSE;
  UINT16 count = 0;
  if (EFI_ERROR(ReadCachedValue(kDynamicPageEntriesIndex, 0, 2, &count, FALSE)) || N >= count) return FALSE;
  UINT16 words[6] = {};
  if (EFI_ERROR(ReadCachedValue(kDynamicPageEntriesIndex, 2 + 12 * (UINT32)N, sizeof(words), words, FALSE)))
    return FALSE;
  std::memcpy(Handle, words, 8);
  *Prompt = words[4];
  *Help = words[5];
  return TRUE;
}

VOID SetControlHelp(SetupControl *Control, EFI_STRING_ID Help) {
  auto *op = (UINT8 *)(UINTN)Control->QuestionOpcode;
  if (op != nullptr && IfrOpLength(op) >= kHelpFieldOffset + 2) std::memcpy(op + kHelpFieldOffset, &Help, 2);
  Control->HelpStringId = Help;
}

// The text of a string as a new prompt of the control.
VOID SetPromptFromString(SetupControl *Control, EFI_HII_HANDLE PackageList, EFI_STRING_ID Id) {
  CHAR16 *text = GetHiiString(PackageList, Id, nullptr);
  if (text != nullptr) SetControlPrompt(Control, text);
  FreeAndClear(&text);
}

// The help string id of the form set that the package list's forms open with; 0 when none.
EFI_STRING_ID FormSetHelpId(UINT64 HiiHandle) {
  for (const HiiHandleRecord &record : gForms.HiiHandles) {
    if (record.HiiHandle != HiiHandle || record.FormPackage.size() < sizeof(EFI_HII_PACKAGE_HEADER)) continue;
    const UINT8 *op = record.FormPackage.data() + sizeof(EFI_HII_PACKAGE_HEADER);
    const UINT8 *end = record.FormPackage.data() + record.FormPackage.size();
    if (!IfrOpcodeFits(op, end) || IfrOpCode(op) != EFI_IFR_FORM_SET_OP) return 0;
    return IfrFieldOr<UINT16>(op, kFormSetHelpField, 0);
  }
  return 0;
}

// The n-th form-set root page: its title and help, and the control leads to it.
VOID FormSetRootLabel(SetupControl *Control, UINT16 N) {
  UINT16 seen = 0;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    if (page == nullptr || page->HiiHandle == 0 || page->HiiHandle == kDroppedPageHandle) continue;
    if ((page->PageFlags & kPageFormSetRoot) == 0 || seen++ != N) continue;
    const auto list = (EFI_HII_HANDLE)(UINTN)page->HiiHandle;
    SetPromptFromString(Control, list, page->TitleStringId);
    const EFI_STRING_ID help = FormSetHelpId(page->HiiHandle);
    CHAR16 *text = help != 0 ? GetHiiString(list, help, nullptr) : nullptr;
    if (text != nullptr) {
      const EFI_STRING_ID copy = NewStringAllLanguages((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, text);
      if (copy != 0 && copy != 0xFFFF) SetControlHelp(Control, copy);
    }
    FreeAndClear(&text);
    Control->DestinationPageId = page->PageId;
    // The page returns to the page that lists it.
    const SetupPage *parent = PageAt(gForms.Tables, Control->PageIndex);
    if (parent != nullptr) page->ParentPageId = parent->PageId;
    return;
  }
}

}  // namespace

VOID BuildDynamicItemLabel(LayoutNode *Row, SetupControl *Control, BOOLEAN Reattach) {
  if (Control == nullptr || Control->ControlType != (UINT16)ControlType::Submenu) return;
  if (Reattach && (Row == nullptr || !HasDescriptor(Row->Descriptor) ||
                   Row->Descriptor->Kind != kDescriptorEngineControl))
    return;
  UINT16 n = 0;
  if (FindConditionTest(Control, &n) == nullptr) return;
  const ActionVariableEntry *list = FindListEntry(GetConditionVariableIndex(Control));
  if (list == nullptr) return;
  switch (list->ActionCode) {
    case kListBootMenu: {
      const CHAR16 *name = GetBootMenuEntryName(n, 0, FALSE);
      if (name != nullptr) SetControlPrompt(Control, name);
      return;
    }
    case kListDynamicPages: {
      UINT64 handle = 0;
      UINT16 prompt = 0, help = 0;
      if (!DynamicPageEntry(n, &handle, &prompt, &help)) return;
      Control->HiiHandle = handle;
      auto *op = (UINT8 *)(UINTN)Control->QuestionOpcode;
      if (op != nullptr && IfrOpLength(op) >= 4) std::memcpy(op + 2, &prompt, 2);
      Control->PromptStringId = prompt;
      SetControlHelp(Control, help);
      return;
    }
    case kListLegacyGroups: {
      const EFI_STRING_ID label = LegacyGroupLabel(n);
      if (label != 0) SetPromptFromString(Control, kOwnPackageList, label);
      return;
    }
    case kListHardDisks: {
      const EFI_STRING_ID label = RefreshHddSecurityVariable(n);
      if (label != 0 && label != 0xFFFF) SetPromptFromString(Control, kOwnPackageList, label);
      return;
    }
    case kListFormSetRoots:
      FormSetRootLabel(Control, n);
      return;
    case kListDriverHealth: {
      CHAR16 *name = GetDriverHealthEntryName(n);
      if (name != nullptr) SetControlPrompt(Control, name);
      FreeAndClear(&name);
      return;
    }
    case kListDriverHealthChildren: {
      if (n >= gDriverHealth.Children.size()) return;
      CHAR16 *name = GetDriverHealthChildName(gDriverHealth.Children[n]);
      if (name != nullptr) SetControlPrompt(Control, name);
      FreeAndClear(&name);
      return;
    }
    default:
      return;
  }
}

}  // namespace vexo::toolkit
