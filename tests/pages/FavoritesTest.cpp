// The favourites on the demo board's graphical session: F3's editor with the default
// favourites, questions added from the setup tree with Enter and removed with Delete, "Delete
// All" through Save & Exit and the next boot, the references kept though not shown, going to a
// favourite's question, the "My Favorite" tab's rows, and the tree map bar.
#include <cstring>
#include <functional>
#include <optional>

#include "DialogSession.h"
#include <uefi/SimpleText.h>

#include "board/data/FormIds.h"
#include "engine/core/Memory.h"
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
#include "engine/hii/HiiStrings.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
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
  // The toggle's label (HII 191 of the driver's own strings).
  static std::string Label() {
    CHAR16 *text = GetHiiString(kOwnPackageList, pages::kTreeToggleTextId, nullptr);
    std::string out;
    for (const CHAR16 *c = text; c != nullptr && *c != 0; ++c) out += (char)*c;
    FreeAndClear(&text);
    return out;
  }
  static LayoutNode *Toggle() { return EditorNode(pages::kTreeToggleStyle); }
  static UINT16 ToggleNormalImage() {
    CSetupItem *item = Toggle() != nullptr && Toggle()->Widget != nullptr ? Toggle()->Widget->AsSetupItem() : nullptr;
    return item != nullptr ? item->ImageIds[0] : 0;
  }
  // The nodes of the visible page tree, depth first.
  static std::vector<widgets::CTreeNodeContainer *> TreeNodes() {
    std::vector<widgets::CTreeNodeContainer *> out;
    std::function<void(LayoutNode *)> walk = [&](LayoutNode *n) {
      for (LayoutNode *c = n->FirstChild; c != nullptr; c = c->NextSibling) {
        if (c->Widget != nullptr) out.push_back(static_cast<widgets::CTreeNodeContainer *>(c->Widget->AsSetupItem()));
        walk(c);
      }
    };
    if (LayoutNode *tree = pages::FindVisibleTreeRow()) walk(tree);
    return out;
  }
  static INT32 TreeScrollY() {
    LayoutNode *tree = pages::FindVisibleTreeRow();
    CSetupItem *list = tree != nullptr && tree->Widget != nullptr ? tree->Widget->AsSetupItem() : nullptr;
    return list != nullptr && list->GetContentView() != nullptr ? list->GetContentView()->GetY() : -1;
  }
  // The row of the visible tree that last had the focus.
  static CView *TreeActiveRow() {
    LayoutNode *tree = pages::FindVisibleTreeRow();
    CView *view = tree != nullptr && tree->Widget != nullptr ? tree->Widget->GetView() : nullptr;
    return view != nullptr ? view->GetLinkedView() : nullptr;
  }
  // Clicks the middle of the favourites list's row (the first 15 rows stand in view).
  void ClickFavoriteRow(size_t index) { Click(700, 120 + 23 * (INT32)index + 11); }
  void ClickMenuRow(size_t index) { Click(60, 120 + 23 * (INT32)index + 11); }
  void ClickToggle() { Click(245, 641); }
  void ClickPageUp() { Click(164, 641); }
  void ClickDeleteAll() { Click(815, 641); }
  void ClickSaveOk() { Click(563, 611); }
  // Index of a menu row's form in the menu list.
  static size_t MenuIndex(UINT16 formId) {
    std::vector<LayoutNode *> rows = Children(EditorNode(pages::kFavMenuListStyle));
    for (size_t i = 0; i < rows.size(); ++i) {
      if (static_cast<FormTabData *>(rows[i]->Descriptor->Data)->FormId == formId) return i;
    }
    ADD_FAILURE() << "no menu row " << formId;
    return 0;
  }

  // Runs the steps in a session, three passes after each so that its keys and clicks are
  // through before the next one; TRUE when the session ended with a reset.
  bool RunSession(const Steps &steps) {
    Steps all{[&] { PassUntilIdle(); }};
    for (const auto &step : steps) {
      all.push_back(step);
      all.insert(all.end(), 3, [] {});
    }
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
  RunSession({[&] { Key(SCAN_F3); },
              [&] {
                editorShown = gToolkit.Pages.ShownRoot == pages::gPages.Favorites.Root;
                defaults = ListSize();
                rows = FavoriteRows().size();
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
              }});
  EXPECT_TRUE(editorShown);
  EXPECT_GT(defaults, 0u);
  EXPECT_EQ(rows, defaults);
  EXPECT_EQ(afterFirst, defaults + 1);
  EXPECT_EQ(markAfterFirst, 0);
  EXPECT_EQ(afterSecond, afterFirst);
  EXPECT_EQ(markAfterSecond, -1);
}

// The "My Favorite" tab's page lists the favourites as question rows; a question added in the
// editor over it is its last row once the editor is left.
TEST_F(Favorites, TheMyFavoriteTabListsAnAddedQuestion) {
  size_t before = 0, after = 0;
  const SetupControl *added = nullptr, *last = nullptr;
  auto tabRows = [] {
    LayoutNode *page = pages::FindPageNodeByFormId(board::kFormMyFavorite);
    return Children(page != nullptr ? FindNodeById(page, kStyleFormRowList) : nullptr);
  };
  RunSession({[&] { pages::SelectTabByFormId(board::kFormMyFavorite); },
              [&] {
                before = tabRows().size();
                Key(SCAN_F3);
              },
              [&] {
                LayoutNode *tree = pages::FindVisibleTreeRow();
                added = tree != nullptr ? ControlOfRow(tree->FirstChild) : nullptr;
                Key(0, u'\r');
              },
              [&] { Key(SCAN_ESC); },
              [&] {
                std::vector<LayoutNode *> rows = tabRows();
                after = rows.size();
                last = rows.empty() ? nullptr : EngineControlOf(rows.back()->Descriptor);
              }});
  EXPECT_EQ(before, ListSize() - 1);
  EXPECT_EQ(after, before + 1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(last, added);
}

// "Delete All" empties the list and marks it; Save & Exit deletes "MyFav"; the next boot seeds
// no defaults and starts with an empty list.
TEST_F(Favorites, DeleteAllThroughSaveAndTheNextBootStaysEmpty) {
  size_t before = 0, after = 0;
  const bool reset = RunSession({[&] { Key(SCAN_F3); },
              [&] {
                                   before = ListSize();
                                   ClickDeleteAll();
                                 },
                                 [&] {
                                   after = ListSize();
                                   Key(SCAN_ESC);
                                 },
                                 [&] { Key(SCAN_F10); }, [&] { ClickSaveOk(); }});
  ASSERT_TRUE(reset);
  EXPECT_GT(before, 0u);
  EXPECT_EQ(after, 0u);
  EXPECT_FALSE(StoredMyFav().has_value());
  EXPECT_EQ(Mark(), 1);

  RebootDemoBoard(BoardImageBytes());
  size_t nextBoot = 99, rows = 99;
  RunSession({[&] { Key(SCAN_F3); },
              [&] {
                nextBoot = ListSize();
                rows = FavoriteRows().size();
              }});
  EXPECT_EQ(nextBoot, 0u);
  EXPECT_EQ(rows, 0u);
}

// "Recover Default" after "Delete All" lists the defaults again and clears the mark.
TEST_F(Favorites, RecoverDefaultRefillsTheDefaults) {
  size_t defaults = 0, recovered = 0, rows = 0;
  int mark = -2;
  RunSession({[&] { Key(SCAN_F3); },
              [&] {
                defaults = ListSize();
                ClickDeleteAll();
              },
              [&] { Click(688, 641); },  // "Recover Default"
              [&] {
                recovered = ListSize();
                rows = FavoriteRows().size();
                mark = Mark();
              }});
  EXPECT_GT(defaults, 0u);
  EXPECT_EQ(recovered, defaults);
  EXPECT_EQ(rows, defaults);
  EXPECT_EQ(mark, 0);
}

// Delete on a middle row removes it and focuses the next row; on the last row, the previous.
TEST_F(Favorites, RemovingFocusesTheNextRowOrAfterTheLastThePrevious) {
  std::vector<LayoutNode *> rows;
  LayoutNode *middleNext = nullptr, *lastPrevious = nullptr;
  bool nextFocused = false, previousFocused = false;
  size_t before = 0, afterBoth = 0;
  RunSession({[&] { Key(SCAN_F3); },
              [&] {
                rows = FavoriteRows();
                before = ListSize();
                ASSERT_GE(rows.size(), 4u);
                middleNext = rows[2];
                ClickFavoriteRow(1);
              },
              [&] { Key(SCAN_DELETE); },
              [&] {
                nextFocused = IsFocused(middleNext);
                rows = FavoriteRows();
                lastPrevious = rows[rows.size() - 2];
                ClickFavoriteRow(rows.size() - 1);
              },
              [&] { Key(SCAN_DELETE); },
              [&] {
                previousFocused = IsFocused(lastPrevious);
                afterBoth = ListSize();
              }});
  EXPECT_TRUE(nextFocused);
  EXPECT_TRUE(previousFocused);
  EXPECT_EQ(afterBoth, before - 2);
}

// A reference that resolves to nothing is not shown, and Save & Exit writes "MyFav" back
// unchanged.
TEST_F(Favorites, UnresolvedReferencesAreSavedBackUnchanged) {
  // The Main form's first one-of, and a question the board lacks.
  std::vector<pages::QuestionRef> stored;
  RunSession({[&] {
    const SetupPage *main = FindPageByFormId(board::kFormMain);
    ASSERT_NE(main, nullptr);
    for (UINT32 j = 0; j < main->ControlCount && stored.empty(); ++j) {
      const SetupControl *c = ControlAt(gForms.Tables, main, j);
      if (c->ControlType == (UINT16)ControlType::OneOf) stored.push_back(pages::FavoriteRefOf(c));
    }
    stored.push_back({0x7777, 0, board::kFormMain});
  }});
  ASSERT_EQ(stored.size(), 2u);
  StoreMyFav(stored);
  ClearMark();
  RebootDemoBoard(BoardImageBytes());
  size_t rows = 0, tabRows = 0;
  bool asked = false;
  const bool reset = RunSession({[&] { Key(SCAN_F3); },
              [&] {
                                   rows = FavoriteRows().size();
                                   Key(SCAN_ESC);
                                 },
                                 [&] { pages::SelectTabByFormId(board::kFormMyFavorite); },
              [&] {
                                   LayoutNode *page = pages::FindPageNodeByFormId(board::kFormMyFavorite);
                                   tabRows = Children(FindNodeById(page, kStyleFormRowList)).size();
                                   Key(SCAN_F10);
                                 },
                                 [&] { asked = Shows("Save & reset"); ClickSaveOk(); }});
  EXPECT_TRUE(asked);
  ASSERT_TRUE(reset);
  EXPECT_EQ(rows, 1u);
  EXPECT_EQ(tabRows, 1u);
  std::optional<std::vector<pages::QuestionRef>> saved = StoredMyFav();
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), stored.size());
  EXPECT_EQ(std::memcmp(saved->data(), stored.data(), stored.size() * sizeof(pages::QuestionRef)), 0);
}

// F4 on a favourite goes back to the frame with the question's tab chosen and its value focused.
TEST_F(Favorites, F4GoesToTheQuestionsTabAndFocusesItsValue) {
  const SetupControl *control = nullptr;
  bool frameShown = false, valueFocused = false;
  UINT16 shownForm = 0;
  RunSession({[&] { Key(SCAN_F3); },
              [&] {
                ClickFavoriteRow(2);
                control = ControlOfRow(FavoriteRows()[2]);
              },
              [&] { Key(SCAN_F4); },
              [&] {
                frameShown = gToolkit.Pages.ShownRoot == pages::AdvancedFrameRoot();
                shownForm = pages::CurrentFormId();
                LayoutNode *page = pages::FindPageNodeByIndex(control->PageIndex);
                for (LayoutNode *row : Children(FindNodeById(page, kStyleFormRowList))) {
                  if (EngineControlOf(row->Descriptor) != control) continue;
                  for (LayoutNode *item : Children(row)) {
                    if (item->Descriptor->SubKind == kSubKindValue) valueFocused = IsFocused(item);
                  }
                }
              }});
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(frameShown);
  // The third default is a question of the Tweaker tab.
  EXPECT_EQ(shownForm, board::kFormTweaker);
  EXPECT_TRUE(valueFocused);
}

// The tree map bar: without a visible tree nothing changes; the toggle expands every node and,
// pressed again, collapses them with the tree at its top; after expanding one menu the toggle
// collapses another menu's tree; Page Up at the top changes nothing.
TEST_F(Favorites, TreeMapToggleExpandsAndCollapsesTheVisibleTree) {
  BOOLEAN expandedWithoutTree = TRUE;
  size_t expandedNodes = 0, nodes = 0, openAfterTwice = 99, openOnOther = 99, openByHand = 0;
  std::string label;
  UINT16 imageExpanded = 0, imageCollapsed = 0;
  INT32 scrollAfterTwice = -1, scrollAfterPageUp = -1;
  CView *activeBefore = nullptr, *activeAfter = nullptr;
  auto expanded = [] {
    size_t n = 0;
    for (widgets::CTreeNodeContainer *node : TreeNodes()) n += node != nullptr && node->IsExpanded() ? 1 : 0;
    return n;
  };
  RunSession({[&] {
                pages::ExpandAllTreeRows(nullptr, nullptr);
                expandedWithoutTree = pages::gPages.Favorites.TreeExpanded;
                Key(SCAN_F3);
              },
              [&] { ClickMenuRow(MenuIndex(board::kFormAdvanced)); },
              [&] { ClickToggle(); },
              [&] {
                nodes = TreeNodes().size();
                expandedNodes = expanded();
                imageExpanded = ToggleNormalImage();
                ClickToggle();
              },
              [&] {
                openAfterTwice = expanded();
                scrollAfterTwice = TreeScrollY();
                imageCollapsed = ToggleNormalImage();
                ClickToggle();  // Advanced expanded again
              },
              [&] { ClickMenuRow(MenuIndex(board::kFormTweaker)); },
              [&] {
                // A submenu of the other tree opened with Right; the toggle still offers
                // "collapse all".
                std::vector<LayoutNode *> rows = Children(pages::FindVisibleTreeRow());
                for (size_t i = 0; i < rows.size(); ++i) {
                  if (QuestionItemOf(rows[i]->Descriptor)->Expandable == 0) continue;
                  Click(300, 121 + 23 * (INT32)i);
                  break;
                }
              },
              [&] { Key(SCAN_RIGHT); },
              [&] {
                openByHand = expanded();
                label = Label();
                ClickToggle();
              },
              [&] {
                openOnOther = expanded();
                activeBefore = TreeActiveRow();
                ClickPageUp();
              },
              [&] {
                scrollAfterPageUp = TreeScrollY();
                activeAfter = TreeActiveRow();
              }});
  EXPECT_FALSE(expandedWithoutTree);
  EXPECT_GT(nodes, 6u);
  EXPECT_GT(expandedNodes, 0u);
  EXPECT_EQ(imageExpanded, pages::kCollapseAllImages[0]);
  EXPECT_EQ(openAfterTwice, 0u);
  EXPECT_EQ(scrollAfterTwice, 0);
  EXPECT_EQ(imageCollapsed, pages::kExpandAllImages[0]);
  EXPECT_EQ(openByHand, 1u);
  EXPECT_EQ(label, "collapse all");
  EXPECT_EQ(openOnOther, 0u);
  EXPECT_FALSE(pages::gPages.Favorites.TreeExpanded);
  EXPECT_EQ(scrollAfterPageUp, 0);
  EXPECT_NE(activeBefore, nullptr);
  EXPECT_EQ(activeAfter, activeBefore);
}

}  // namespace
