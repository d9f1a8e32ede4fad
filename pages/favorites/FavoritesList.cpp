// The favourites list: read from "MyFav" once per boot (within the variable's size), written
// back whole at Save & Exit (an empty list deletes the variable), a reference resolved to its
// control on its form's page, and the "CheckFavDelAll" mark the edits leave for the next start.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/favorites/FavoritesEditor.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::FindPageByFormId;

// Moves favourite references between the frame state's vector, the stored variable and the setup
// controls. LoadFavorites fills the vector on its first call; on each call it builds the editor
// page, then adds the first tab's tree if that page exists, then the favourites rows.
// ResolveFavorite turns a reference into a control and FavoriteRefOf does the reverse, which lets
// RemoveFavorite compare by keys. Removal changes memory only, until SaveFavoritesList writes the
// vector out.
constexpr EFI_GUID kFavoritesGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};
constexpr UINT32 kMyFavAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kMarkAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT16 kNoCondition = 0xFFFF;

std::vector<QuestionRef> &List() { return gPages.Frame.Favorites; }

// The list from "MyFav": whole references only, in stored order; none when it is absent.
VOID ReadMyFav() {
  UINTN size = 0;
  auto *bytes = static_cast<UINT8 *>(ReadVariableAlloc(u"MyFav", &kFavoritesGuid, nullptr, &size));
  // The division drops a partial record at the end: a size of two references and one byte gives 2.
  const UINTN count = bytes != nullptr ? size / sizeof(QuestionRef) : 0;
  List().clear();
  if (count != 0 && ResizeOrFail(List(), count) == EFI_SUCCESS) {
    std::memcpy(List().data(), bytes, count * sizeof(QuestionRef));
  } else if (count != 0) {
    DebugPrint(kDebugError, u"MyFav of %d bytes not read\n", (UINT64)size);
  }
  FreeAndClear(&bytes);
}

}  // namespace

VOID LoadFavorites() {
  FrameState &frame = gPages.Frame;
  if (!frame.FavoritesCreated) {
    ReadMyFav();
    // Set whatever the read gave, so a later call keeps the edits in memory instead of reading the
    // stored list over them.
    frame.FavoritesCreated = TRUE;
  }
  BuildFavoritesPage();
  UINTN index = 0;
  // The range is half open: index 3 gives [3, 4), that one page.
  if (FindPageByFormId(kFirstTabFormId, &index) != nullptr) AddFavoriteRows((UINT16)index, (UINT16)(index + 1));
  FillFavoritesList();
  gPages.Favorites.Dirty = TRUE;
}

VOID SaveFavoritesList() {
  // Before the first load the vector is empty only because nothing was read; writing it would
  // delete the stored favourites.
  if (!gPages.Frame.FavoritesCreated) return;
  const std::vector<QuestionRef> &list = List();
  // An empty list deletes the variable (a size of 0).
  const EFI_STATUS status = gRT->SetVariable(const_cast<CHAR16 *>(u"MyFav"), const_cast<EFI_GUID *>(&kFavoritesGuid),
                                             kMyFavAttributes, list.size() * sizeof(QuestionRef),
                                             list.empty() ? nullptr : const_cast<QuestionRef *>(list.data()));
  // Deleting a variable that does not exist returns EFI_NOT_FOUND, which is no failure for an
  // empty list.
  if (EFI_ERROR(status) && !(list.empty() && status == EFI_NOT_FOUND)) {
    DebugPrint(kDebugError, u"MyFav not written: %r\n", status);
  }
}

VOID WriteDeleteAllMark(UINT8 Value) {
  const EFI_STATUS status = gRT->SetVariable(const_cast<CHAR16 *>(u"CheckFavDelAll"),
                                             const_cast<EFI_GUID *>(&kFavoritesGuid), kMarkAttributes, sizeof(Value), &Value);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"CheckFavDelAll not written: %r\n", status);
}

SetupControl *ResolveFavorite(const QuestionRef &Ref) {
  SetupPage *page = FindPageByFormId(Ref.FormId);
  if (page == nullptr) return nullptr;
  for (UINT32 j = 0; j < page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, page, j);
    if (control == nullptr || control->QuestionId != Ref.QuestionKey || control->DevicePathStringId != Ref.SecondKey)
      continue;
    // The first control with both keys decides: if its condition is 0xFFFF the answer is null, and
    // later controls are not tried.
    return GetConditionQuestionId(control, nullptr) == kNoCondition ? nullptr : control;
  }
  return nullptr;
}

QuestionRef FavoriteRefOf(const SetupControl *Control) {
  const SetupPage *page = PageAt(gForms.Tables, Control->PageIndex);
  return {Control->QuestionId, Control->DevicePathStringId, page != nullptr ? page->FormId : (UINT16)0};
}

BOOLEAN RemoveFavorite(NodeDescriptor *Descriptor) {
  const toolkit::QuestionItemData *item = toolkit::QuestionItemOf(Descriptor);
  if (item == nullptr || item->Control == 0) return FALSE;
  const QuestionRef ref = FavoriteRefOf((const SetupControl *)(UINTN)item->Control);
  std::vector<QuestionRef> &list = List();
  // Only the first match goes. The erase invalidates the iterator, so the loop must be left at
  // once.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->QuestionKey != ref.QuestionKey || it->SecondKey != ref.SecondKey || it->FormId != ref.FormId) continue;
    list.erase(it);
    gPages.Favorites.Dirty = TRUE;
    return TRUE;
  }
  return FALSE;
}

}  // namespace vexo::pages
