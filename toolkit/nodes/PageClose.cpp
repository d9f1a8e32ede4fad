// The end of a stretch of the graphical setup: a driver's request to close the current form
// returns to the parent page (at the top it asks whether to quit), and leaving setup restores
// the entry language and frees the pages' session buffers.
#include <cstring>

#include "engine/cache/DefaultStores.h"
#include "engine/cache/PendingCacheNeeds.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/input/InputNeeds.h"
#include "toolkit/nodes/PageNeeds.h"

namespace vexo {

EFI_STATUS RefreshCurrentEnginePage() {
  using namespace toolkit;
  constexpr UINT32 kActionQuitWithoutSaving = 16;
  LayoutNode *node = FindEnginePageNode(gToolkit.Pages.EnginePageId);
  if (node == nullptr) return EFI_NOT_FOUND;
  const auto *page = (const SetupPage *)node->Descriptor->Data;
  if (page->ParentPageId > 1) {
    SelectEnginePageById(page->ParentPageId);
  } else {
    AskQuitWithoutSaving(kActionQuitWithoutSaving);
  }
  return EFI_SUCCESS;
}

}  // namespace vexo

namespace vexo::toolkit {

VOID CleanUpGuiOnExit() {
  HideOnScreenKeyboard();
  CHAR8 *kept = gToolkit.Pages.LanguageCode;
  // No language chosen in this session: nothing to restore.
  if (kept[0] != 0) {
    CHAR8 entry[sizeof(PageState::LanguageCode)] = {};
    const std::vector<UINT8> &saved = gDefaultStores.EntryLanguage;
    std::memcpy(entry, saved.data(), saved.size() < sizeof(entry) - 1 ? saved.size() : sizeof(entry) - 1);
    if (std::memcmp(entry, kept, sizeof(entry)) != 0) {
      std::memcpy(kept, entry, sizeof(entry));
      RefreshAllPages();
    }
  }
  FreeFramePageBuffers();
}

}  // namespace vexo::toolkit
