// What the two popups' lists show and what a choice does: the platform languages by their own
// names, the language written at once; the lighting mode in "SetupLedData"'s working copy.
#include <cstring>

#include "boot/events/SetupVariableAccess.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/MainFormSet.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/language/DropPopups.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;

constexpr UINT32 kLanguageVariable = 1;  // the engine's language variable
constexpr UINTN kMaxLanguages = 255;     // the list counts its rows in 8 bits
constexpr EFI_STRING_ID kLedOffId = 553, kLedOnId = 552;
constexpr UINTN kLedModeByte = 0, kLedAppliedByte = 3, kLedDataSize = 4;

BOOLEAN IsFill(const VOID *Position) {
  return Position != nullptr && *static_cast<const INT32 *>(Position) == -1;
}

UINT32 PositionOf(const VOID *Position) {
  UINT32 p = 0;
  std::memcpy(&p, Position, sizeof(p));
  return p;
}

// The working value of the language variable (a pool block and its size), or null.
CHAR8 *LanguageValue(UINTN *Size) {
  UINT64 size = 0;
  auto *value = static_cast<CHAR8 *>(CopyCachedVariable(kLanguageVariable, &size));
  *Size = (UINTN)size;
  return value;
}

// The code in the value: its bytes up to the first NUL within the value.
BOOLEAN SameCode(const CHAR8 *Value, UINTN Size, const std::string &Code) {
  UINTN length = 0;
  while (length < Size && Value[length] != 0) ++length;
  return length == Code.size() && std::memcmp(Value, Code.data(), length) == 0;
}

VOID FillList(NodeDescriptor *Descriptor, DropPopupState *Popup, UINT16 Selected) {
  toolkit::StaticListData *list = toolkit::StaticListOf(Descriptor);
  if (list == nullptr) return;
  SetListData(Descriptor, Popup->Items);
  list->Selected = Selected < Popup->Items.Count ? Selected : 0;
}

// The popup goes; the page it was opened from comes back with every text fetched again.
VOID ShowOpenerAgain() {
  toolkit::PageState &pages = gToolkit.Pages;
  ShowCurrentPageAfterReload();
  toolkit::RefreshAllPages();
  if (pages.CurrentPage != nullptr) toolkit::RefreshNodeTree(pages.CurrentPage);
}

// "SetupLedData"'s working copy, reached as another driver would reach it.
UINT8 *LedData() {
  UINT8 *setup = nullptr;
  UINT8 *led = nullptr;
  if (!FindWorkingCopy(u"Setup", SETUP_VARIABLE_GUID, 1, &setup)) return nullptr;
  if (!FindWorkingCopy(u"SetupLedData", SETUP_VARIABLE_GUID, kLedDataSize, &led)) return nullptr;
  return led;
}

}  // namespace

EFI_STATUS LanguageListCallback(NodeDescriptor *Descriptor, VOID *Position) {
  if (Position == nullptr) return EFI_SUCCESS;
  const std::vector<PlatformLanguage> &languages = gHiiStrings.Languages;
  UINTN size = 0;
  CHAR8 *value = LanguageValue(&size);
  if (IsFill(Position)) {
    DropPopupState &popup = gPages.Language;
    FreeListTexts(&popup.Items);
    UINT16 selected = 0;
    BOOLEAN matched = FALSE;
    for (UINTN i = 0; i < languages.size() && i < kMaxLanguages; ++i) {
      if (EFI_ERROR(AppendListText(&popup.Items, languages[i].Name.c_str()))) break;
      if (!matched && value != nullptr && SameCode(value, size, languages[i].Code)) {
        selected = (UINT16)i;
        matched = TRUE;
      }
    }
    FillList(Descriptor, &popup, selected);
    FreeAndClear(&value);
    return EFI_SUCCESS;
  }
  FreeAndClear(&value);
  // The engine turns the index into the language's code and writes the variable at once.
  const UINT16 chosen = (UINT16)PositionOf(Position);
  const EFI_STATUS status = WriteCachedValue(kLanguageVariable, 0, sizeof(chosen), &chosen);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Language %d not taken: %r\n", (UINTN)chosen, status);
  value = LanguageValue(&size);
  if (value != nullptr) {
    // The pages' language: the new code, cut to the cache and terminated.
    auto &display = gHiiStrings.EngineLanguage;
    display.fill(0);
    for (UINTN i = 0; i < size && i + 1 < display.size() && value[i] != 0; ++i) display[i] = value[i];
    FreeAndClear(&value);
  }
  ShowOpenerAgain();
  return EFI_SUCCESS;
}

EFI_STATUS LedListCallback(NodeDescriptor *Descriptor, VOID *Position) {
  UINT8 *led = LedData();
  if (led == nullptr || Position == nullptr) return EFI_SUCCESS;
  if (IsFill(Position)) {
    DropPopupState &popup = gPages.Led;
    FreeListTexts(&popup.Items);
    for (EFI_STRING_ID id : {kLedOffId, kLedOnId}) {
      CHAR16 *text = GetHiiString(kOwnPackageList, id, nullptr);
      const EFI_STATUS status = AppendListText(&popup.Items, text != nullptr ? text : u"");
      FreeAndClear(&text);
      if (EFI_ERROR(status)) break;
    }
    FillList(Descriptor, &popup, led[kLedModeByte]);
    return EFI_SUCCESS;
  }
  // In place, without the changed mark: the next save writes it with the rest.
  const UINT8 mode = (UINT8)PositionOf(Position);
  led[kLedModeByte] = mode;
  led[kLedAppliedByte] = mode;
  ShowOpenerAgain();
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
