// The default favourites: the first time setup starts (or when "Recover Default" asks), the
// questions of the default table found on their forms become favourites, unless "MyFav" holds
// the user's own list.
#include <iterator>

#include "engine/core/EngineGlobals.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/forms/FormPages.h"
#include "pages/frame/DefaultFavorites.h"

namespace vexo::pages {
namespace {

constexpr EFI_GUID kMyFavGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};
constexpr UINT16 kNoCondition = 0xFFFF;
constexpr UINTN kFavoritesRoom = kFavoritesBlockBytes / sizeof(QuestionRef);

// Prompt string ids of the engine forms' packages, with their forms; a zero pair ends it.
constexpr DefaultFavorite kDefaultFavoritesTable[] = {
    {1950, 10009}, {1995, 10009}, {1814, 10009}, {1818, 10009}, {1817, 10009}, {1821, 10009},
    {1824, 10009}, {1913, 10009}, {195, 10038},  {502, 10010},  {2875, 10010}, {39, 10015},
    {2290, 10015}, {37, 10082},   {1748, 10082}, {1193, 10015}, {0, 0},
};
static_assert(std::size(kDefaultFavoritesTable) == 17);

BOOLEAN IsSeededPage(const SetupPage *Page) {
  if (Page == nullptr || Page->HiiHandle == 0 || IsUnchosenEntryPage(Page)) return FALSE;
  if (Page->FormId == kSkippedFormId || Page->FormId == kTopParentFormId) return FALSE;
  return Page->ControlCount != 0;
}

// Decides the seeding at the first control that asks: "MyFav" present means the user's list.
VOID DecideSeedState() {
  FrameState &frame = gPages.Frame;
  UINTN size = 0;
  const EFI_STATUS status = gRT->GetVariable(const_cast<CHAR16 *>(u"MyFav"), const_cast<EFI_GUID *>(&kMyFavGuid),
                                             nullptr, &size, nullptr);
  if (status == EFI_BUFFER_TOO_SMALL) {
    frame.FavoritesSeedState = 2;
    return;
  }
  frame.FavoritesSeedState = 1;
  frame.Favorites.clear();
  frame.FavoritesCreated = TRUE;
}

VOID SeedControl(const SetupPage *Page, const SetupControl *Control) {
  FrameState &frame = gPages.Frame;
  const EFI_STRING_ID prompt = GetQuestionPromptId(QuestionOpcodeOf(Control));
  for (const DefaultFavorite &pair : kDefaultFavoritesTable) {
    if (pair.PromptStringId == 0) return;
    if (pair.FormId != Page->FormId || pair.PromptStringId != prompt) continue;
    if (frame.Favorites.size() >= kFavoritesRoom) return;
    frame.Favorites.push_back({Control->QuestionId, Control->DevicePathStringId, Page->FormId});
    return;
  }
}

}  // namespace

std::span<const DefaultFavorite> DefaultFavoritesTable() { return kDefaultFavoritesTable; }

VOID SeedDefaultFavorites() {
  FrameState &frame = gPages.Frame;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (!IsSeededPage(page)) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      const SetupControl *control = ControlAt(gForms.Tables, page, j);
      if (control == nullptr || GetConditionQuestionId(control, nullptr) == kNoCondition) continue;
      if (frame.FavoritesSeedState == 2 && !frame.AppendDefaultFavorites) return;
      if (frame.FavoritesSeedState == 0) {
        DecideSeedState();
        if (frame.FavoritesSeedState == 2) continue;
      }
      SeedControl(page, control);
    }
  }
}

}  // namespace vexo::pages
