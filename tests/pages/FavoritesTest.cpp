// The favourites on the demo board's graphical session: F3's editor with the default
// favourites, questions added from the setup tree with Enter and removed with Delete, "Delete
// All" through Save & Exit and the next boot, the references kept though not shown, going to a
// favourite's question, the "My Favorite" tab's rows, and the tree map bar.
#include <cstring>
#include <optional>

#include "DialogSession.h"
#include <uefi/SimpleText.h>

#include "board/data/FormIds.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/favorites/FavoritesEditor.h"
#include "pages/favorites/FavoritesLayout.h"
#include "pages/forms/FormPages.h"
#include "platform/host/Platform.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/StaticItemData.h"
#include "widgets/TreeNodeContainer.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr EFI_GUID kFavoritesGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};

class Favorites : public DialogSession {
 protected:
  // "MyFav" as stored; nullopt when it is absent.
  std::optional<std::vector<pages::QuestionRef>> StoredMyFav() {
    std::vector<UINT8> bytes(4096);
    UINTN size = bytes.size();
    EFI_GUID guid = kFavoritesGuid;
    if (rt()->GetVariable(const_cast<CHAR16 *>(u"MyFav"), &guid, nullptr, &size, bytes.data()) != EFI_SUCCESS)
      return std::nullopt;
    std::vector<pages::QuestionRef> refs(size / sizeof(pages::QuestionRef));
    std::memcpy(refs.data(), bytes.data(), refs.size() * sizeof(pages::QuestionRef));
    return refs;
  }
  void StoreMyFav(const std::vector<pages::QuestionRef> &refs) {
    EFI_GUID guid = kFavoritesGuid;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"MyFav"), &guid, 7, refs.size() * sizeof(pages::QuestionRef),
                                const_cast<pages::QuestionRef *>(refs.data())),
              EFI_SUCCESS);
  }
  // "CheckFavDelAll"; -1 when it is absent.
  int Mark() {
    UINT8 value = 0;
    UINTN size = 1;
    EFI_GUID guid = kFavoritesGuid;
    if (rt()->GetVariable(const_cast<CHAR16 *>(u"CheckFavDelAll"), &guid, nullptr, &size, &value) != EFI_SUCCESS) return -1;
    return value;
  }
  void ClearMark() {
    EFI_GUID guid = kFavoritesGuid;
    rt()->SetVariable(const_cast<CHAR16 *>(u"CheckFavDelAll"), &guid, 3, 0, nullptr);
  }

  static LayoutNode *EditorNode(UINT32 style) {
    return pages::gPages.Favorites.Root != nullptr ? FindNodeById(pages::gPages.Favorites.Root, style) : nullptr;
  }
  static std::vector<LayoutNode *> Children(LayoutNode *node) {
    std::vector<LayoutNode *> out;
    for (LayoutNode *c = node != nullptr ? node->FirstChild : nullptr; c != nullptr; c = c->NextSibling) out.push_back(c);
    return out;
  }
  static std::vector<LayoutNode *> FavoriteRows() { return Children(EditorNode(pages::kFavListStyle)); }
  static const SetupControl *ControlOfRow(LayoutNode *row) {
    const QuestionItemData *item = QuestionItemOf(row->Descriptor);
    return item != nullptr ? (const SetupControl *)(UINTN)item->Control : nullptr;
  }
  static bool IsFocused(LayoutNode *node) {
    CSetupItem *item = node != nullptr && node->Widget != nullptr ? node->Widget->AsSetupItem() : nullptr;
    return item != nullptr && item->IsFocused();
  }
  static size_t ListSize() { return pages::gPages.Frame.Favorites.size(); }

  // Runs the steps in a session; TRUE when it ended with a reset.
  bool RunSession(const Steps &steps) {
    Steps all = steps;
    all.insert(all.begin(), [&] { PassUntilIdle(); });
    bool reset = false;
    try {
      EXPECT_EQ(EnterSetup(all), EFI_SUCCESS);
    } catch (const host::PlatformReset &) {
      reset = true;
    }
    AfterEachPass({});
    return reset;
  }
};

// F3 opens the editor on the Main menu's tree with the defaults listed; Enter on a question adds
// it once: the second Enter changes nothing and writes no "CheckFavDelAll".
TEST_F(Favorites, EnterAddsAQuestionOnlyOnce) {
  size_t defaults = 0, rows = 0, afterFirst = 0, afterSecond = 0;
  int markAfterFirst = -2, markAfterSecond = -2;
  bool editorShown = false;
  RunSession({[&] { Key(SCAN_F3); }, [] {},
              [&] {
                editorShown = gToolkit.Pages.ShownRoot == pages::gPages.Favorites.Root;
                defaults = ListSize();
                rows = FavoriteRows().size();
                WriteScreenPng("/tmp/favshots/editor.png");
                ClearMark();
                Key(0, u'\r');
              },
              [&] {
                afterFirst = ListSize();
                markAfterFirst = Mark();
                ClearMark();
                Key(0, u'\r');
              },
              [&] {
                afterSecond = ListSize();
                markAfterSecond = Mark();
              },
              [&] { WriteScreenPng("/tmp/favshots/added.png"); }});
  EXPECT_TRUE(editorShown);
  EXPECT_GT(defaults, 0u);
  EXPECT_EQ(rows, defaults);
  EXPECT_EQ(afterFirst, defaults + 1);
  EXPECT_EQ(markAfterFirst, 0);
  EXPECT_EQ(afterSecond, afterFirst);
  EXPECT_EQ(markAfterSecond, -1);
}

}  // namespace
