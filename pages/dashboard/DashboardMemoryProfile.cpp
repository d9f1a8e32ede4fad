// The memory profile on the dashboard: the drop-down offers the profiles the modules carry and
// "Disabled" last; a choice goes to the board's memory-profile protocol at once (before any
// save), and the text under the list names the profile in use.
#include <cstring>
#include <iterator>

#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoState.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/savechanges/ListTexts.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr EFI_STRING_ID kProfileOne = 408, kProfileTwo = 409, kDisabled = 411;
constexpr EFI_STRING_ID kProfileText = 335;
constexpr UINT8 kNoSelection = 0xFF;
constexpr UINT8 kStateCount = 4;

DashboardState &State() { return gPages.Dashboard; }

UINT8 ProfileState() {
  const MEMORY_PROFILE_PROTOCOL *profile = gBoardInfo.MemoryProfile;
  return profile != nullptr && profile->GetState != nullptr ? profile->GetState() : 0;
}

// The options of a state, "Disabled" last; other states offer only "Disabled".
VOID SetOptions(UINT8 ProfileState) {
  static constexpr EFI_STRING_ID kOptions[kStateCount][3] = {
      {kDisabled}, {kProfileOne, kDisabled}, {kProfileTwo, kDisabled}, {kProfileOne, kProfileTwo, kDisabled}};
  static constexpr UINT16 kCounts[kStateCount] = {1, 2, 2, 3};
  const UINT8 state = ProfileState < kStateCount ? ProfileState : 0;
  DashboardState &s = State();
  std::memcpy(s.ProfileOptions, kOptions[state], sizeof(s.ProfileOptions));
  s.ProfileOptionCount = kCounts[state];
}

UINT16 DisabledIndex() { return (UINT16)(State().ProfileOptionCount - 1); }

// The option of the profile the protocol has selected (byte 0 the first profile, 1 the second);
// none, or a profile the list does not offer, is "Disabled".
UINT16 SelectedIndex() {
  const MEMORY_PROFILE_PROTOCOL *profile = gBoardInfo.MemoryProfile;
  UINT8 selection = kNoSelection;
  if (profile == nullptr || profile->GetSelection == nullptr || EFI_ERROR(profile->GetSelection(&selection)) ||
      selection > 1)
    return DisabledIndex();
  const EFI_STRING_ID chosen = (EFI_STRING_ID)(kProfileOne + selection);
  for (UINT16 i = 0; i < DisabledIndex(); ++i) {
    if (State().ProfileOptions[i] == chosen) return i;
  }
  return DisabledIndex();
}

// "Disabled", or the name of the profile in use (its inline text, bounded by its field).
VOID SetProfileText(BOOLEAN Disabled) {
  const MEMORY_PROFILE_PROTOCOL *profile = gBoardInfo.MemoryProfile;
  CHAR16 name[MEMORY_PROFILE_NAME_CHARS] = {};
  if (!Disabled && profile != nullptr) {
    for (UINTN i = 0; i + 1 < MEMORY_PROFILE_NAME_CHARS && profile->ProfileName[i] != 0; ++i) name[i] = profile->ProfileName[i];
  }
  if (Disabled || name[0] == 0 || StrCmp16(name, u"Disabled") == 0) {
    CHAR16 *disabled = GetHiiString(kOwnPackageList, kDisabled, nullptr);
    SetHiiStringPrintf(kOwnPackageList, kProfileText, u"%s", (const CHAR16 *)(disabled != nullptr ? disabled : u"Disabled"));
    FreeAndClear(&disabled);
    return;
  }
  SetHiiStringPrintf(kOwnPackageList, kProfileText, u"%s", (const CHAR16 *)name);
}

// The list's texts (its options in the current language) into the drop-down's block.
VOID FillList(NodeDescriptor *Descriptor) {
  DashboardState &s = State();
  FreeListTexts(&s.ProfileTexts);
  for (UINT16 i = 0; i < s.ProfileOptionCount; ++i) {
    CHAR16 *text = GetHiiString(kOwnPackageList, s.ProfileOptions[i], nullptr);
    const EFI_STATUS status = AppendListText(&s.ProfileTexts, text != nullptr ? text : u"");
    FreeAndClear(&text);
    if (EFI_ERROR(status)) break;
  }
  StaticListData *list = StaticListOf(Descriptor);
  if (list == nullptr) return;
  SetListData(Descriptor, s.ProfileTexts);
  list->Selected = s.ProfileSelected < s.ProfileTexts.Count ? s.ProfileSelected : 0;
  list->Header.StringId = s.ProfileOptions[list->Selected];
}

VOID MarkDirty(UINT32 StyleId) {
  if (LayoutNode *node = DashboardNodeById(StyleId)) node->DirtyLevel = kDirtyValue;
}

VOID ShowSelection(UINT16 Index) {
  State().ProfileSelected = Index;
  if (LayoutNode *node = DashboardNodeById(kStyleProfileDropDown)) {
    if (StaticListData *list = StaticListOf(node->Descriptor)) {
      list->Selected = Index;
      list->Header.StringId = State().ProfileOptions[Index];
    }
  }
}

}  // namespace

VOID FillMemoryProfileRecord() {
  const UINT8 state = ProfileState();
  SetOptions(state);
  ShowSelection(state >= 1 && state < kStateCount ? SelectedIndex() : DisabledIndex());
}

VOID UpdateMemoryProfileView(BOOLEAN Reset) {
  MarkDirty(kStyleProfileDropDown);
  MarkDirty(kStyleProfileText);
  const UINT8 state = ProfileState();
  SetOptions(state);
  if (Reset || state == 0 || state >= kStateCount) {
    SetProfileText(TRUE);
    ShowSelection(DisabledIndex());
    return;
  }
  const UINT16 index = SelectedIndex();
  SetProfileText(index == DisabledIndex());
  ShowSelection(index);
}

// The drop-down's routine: asked to fill its list (a position of -1), or told the chosen row.
EFI_STATUS OnMemoryProfileChosen(NodeDescriptor *Descriptor, VOID *Detail) {
  if (Detail == nullptr) return EFI_SUCCESS;
  INT32 position = 0;
  std::memcpy(&position, Detail, sizeof(position));
  if (position == -1) {
    FillList(Descriptor);
    return EFI_SUCCESS;
  }
  gToolkit.Pages.CurrentFocus = Descriptor;
  const UINT16 index = position >= 0 && position < State().ProfileOptionCount ? (UINT16)position : DisabledIndex();
  const MEMORY_PROFILE_PROTOCOL *profile = gBoardInfo.MemoryProfile;
  if (profile != nullptr && profile->Select != nullptr) {
    const EFI_STATUS status = profile->Select((UINT8)index);
    if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Memory profile %d not selected: %r\n", (UINTN)index, status);
  }
  SetOptions(ProfileState());
  const UINT16 shown = index < State().ProfileOptionCount ? index : DisabledIndex();
  SetProfileText(shown == DisabledIndex());
  ShowSelection(shown);
  MarkDirty(kStyleProfileDropDown);
  MarkDirty(kStyleProfileText);
  if (LayoutNode *page = gToolkit.Pages.CurrentPage) {
    UpdateNodeValues(page);
    RefreshNodeTree(page);
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
