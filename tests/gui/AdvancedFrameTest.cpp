// The advanced frame on the demo board, entered as DEL does: its tabs, the hardware panel's rows
// and readouts, the form pages' rows by control type, the back row, Esc level by level, the
// remembered row, the slide between tabs, the default favourites and F7.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include <uefi/SimpleText.h>

#include "board/BoardWorld.h"
#include "board/data/BoardGuids.h"
#include "board/data/FormIds.h"
#include "engine/forms/EngineTables.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/forms/FormPages.h"
#include "pages/frame/AdvancedFrame.h"
#include "pages/frame/HardwareMonitorPanel.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "widgets/PageContainer.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// Must be the GUID under which SeedDefaultFavorites looks for "MyFav", or the variable set below
// would go unnoticed.
constexpr EFI_GUID kMyFavGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};

// Each test boots the demo board anew and works on live nodes inside a setup session. Steps copy
// what they find into locals of the test, and the expectations are for the greater part checked
// after InSetup has returned.
class AdvancedFrame : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    BootDemoBoard(BoardImageBytes());
  }
  // Runs the steps in a session, after the frame has settled.
  void InSetup(std::vector<std::function<void()>> steps) {
    // Settling comes first because the tests read tabs, rows and focus that have to be in place.
    // The vector is taken by value, so the extra step does not reach the caller.
    steps.insert(steps.begin(), [&] { PassUntilIdle(); });
    // A failed ASSERT leaves just this helper, and the test goes on. Locals therefore need
    // starting values that fail the later expectations if the steps did not run.
    ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
  }
  // Gives null both when the form has no page and when the page has no row list.
  static LayoutNode *RowList(UINT16 FormId) {
    LayoutNode *page = pages::FindPageNodeByFormId(FormId);
    return page != nullptr ? FindNodeById(page, kStyleFormRowList) : nullptr;
  }
  // ShowFormPage takes a page's index, not its form id, so tests translate the id here. An unknown
  // form is recorded as a failure but does not stop the test.
  static UINT16 IndexOf(UINT16 FormId) {
    UINTN index = 0;
    EXPECT_NE(FindPageByFormId(FormId, &index), nullptr) << FormId;
    return (UINT16)index;
  }
  static std::string Prompt(const LayoutNode *Row) {
    // Rows that have no engine control, such as a back row, count as having an empty prompt.
    const SetupControl *control = EngineControlOf(Row->Descriptor);
    if (control == nullptr) return "";
    const UINT8 *op = QuestionOpcodeOf(control);
    EFI_STRING_ID id = GetQuestionPromptId(op);
    // Statements that are not questions may yield no prompt id above. Their prompt is then read
    // from the 16-bit field at offset 2, right behind the two-byte IFR opcode header.
    if (id == 0) id = QuestionFieldOr<UINT16>(op, 2, 0);
    CHAR16 *text = GetHiiString((EFI_HII_HANDLE)(UINTN)control->HiiHandle, id, nullptr);
    std::string out;
    // Cuts each UTF-16 unit to its low byte, which is enough for the ASCII prompts the tests look
    // up.
    for (const CHAR16 *c = text; c != nullptr && *c != 0; ++c) out += (char)*c;
    // The string is a copy that the caller has to free.
    FreeAndClear(&text);
    return out;
  }
  // Compares the prompts as text, in row order, so the first of several equal prompts is returned.
  // A missing list and a missing prompt both give null.
  static LayoutNode *RowByPrompt(UINT16 FormId, const std::string &Text) {
    for (LayoutNode *row = RowList(FormId) != nullptr ? RowList(FormId)->FirstChild : nullptr; row != nullptr;
         row = row->NextSibling) {
      if (Prompt(row) == Text) return row;
    }
    return nullptr;
  }
  // Looks at direct children and passes over those without a descriptor, whose SubKind could not
  // be read.
  static LayoutNode *ChildWithSubKind(LayoutNode *Row, UINT32 SubKind) {
    for (LayoutNode *n = Row->FirstChild; n != nullptr; n = n->NextSibling) {
      if (HasDescriptor(n->Descriptor) && n->Descriptor->SubKind == SubKind) return n;
    }
    return nullptr;
  }
};

TEST_F(AdvancedFrame, HasOneTabPerTopLevelFormInPageOrder) {
  std::vector<UINT16> forms;
  std::vector<std::string> titles;
  InSetup({[&] {
    for (LayoutNode *tab : pages::gPages.Frame.Tabs) {
      // The cast holds because a tab's descriptor carries FormTabData; other nodes keep other
      // types in Data.
      forms.push_back(static_cast<FormTabData *>(tab->Descriptor->Data)->FormId);
    }
    titles = Texts();
  }});
  // The form-10001 page is the tabs' parent, not a tab; its children are, in page order.
  EXPECT_EQ(forms, (std::vector<UINT16>{board::kFormMyFavorite, board::kFormMain, board::kFormTweaker,
                                        board::kFormAdvanced, board::kFormMonitor, board::kFormBoot,
                                        board::kFormSecurity, board::kFormExit}));
  // The titles are searched without regard to order, since the order of the tabs is settled by the
  // form ids above.
  for (const char *title : {"Main", "Tweaker", "Advanced", "Monitor", "Boot"}) {
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
  }
}

// Two items a line, the last of an odd count full width, a separator between two sections.
TEST_F(AdvancedFrame, PanelRowsStandTwoALineWithTheOddLastFullWidth) {
  std::vector<UINT32> styles;
  InSetup({[&] {
    for (LayoutNode *node : pages::gPages.Frame.PanelNodes) {
      styles.push_back(node->StyleId);
      // A wide row has its own styles for both children: first the label, then the value.
      if (node->StyleId == pages::kPanelItemRowWide) {
        EXPECT_EQ(node->FirstChild->StyleId, pages::kPanelItemLabelWide);
        EXPECT_EQ(node->FirstChild->NextSibling->StyleId, pages::kPanelItemValueWide);
      }
    }
  }});
  using namespace pages;
  // Three sections. The first holds 9 items, as four rows of two and a wide one; the second and
  // third hold 5 each, as two rows of two and a wide one. No separator follows the last section.
  EXPECT_EQ(styles, (std::vector<UINT32>{kPanelTitleRow, kPanelItemRow, kPanelItemRow, kPanelItemRow, kPanelItemRow,
                                         kPanelItemRowWide, kPanelSeparator, kPanelTitleRow, kPanelItemRow,
                                         kPanelItemRow, kPanelItemRowWide, kPanelSeparator, kPanelTitleRow,
                                         kPanelItemRow, kPanelItemRow, kPanelItemRowWide}));
}

// One readout per tick; the twelfth redraws and reads the first again; a busy pointer skips.
TEST_F(AdvancedFrame, PanelTicksReadOneReadoutEachAndWrapAfterEleven) {
  std::string before, after;
  UINT8 positionAfterEleven = 0, positionAfterTwelve = 0;
  InSetup({[&] {
    // Ticks may already have run while the frame settled, so the count starts from a known
    // position.
    pages::gPages.Frame.InfoReadoutPos = 0;
    CHAR16 *text = GetHiiString(kOwnPackageList, 209, nullptr);
    for (const CHAR16 *c = text; c != nullptr && *c != 0; ++c) before += (char)*c;
    FreeAndClear(&text);
    for (int i = 0; i < 11; ++i) OnInfoLineTick();
    positionAfterEleven = pages::gPages.Frame.InfoReadoutPos;
    // At position 11 this tick wraps round, reads the first readout and leaves the position at 1.
    OnInfoLineTick();
    positionAfterTwelve = pages::gPages.Frame.InfoReadoutPos;
    // The text is fetched again because GetHiiString returned a copy, which does not follow later
    // changes to string 209.
    text = GetHiiString(kOwnPackageList, 209, nullptr);
    for (const CHAR16 *c = text; c != nullptr && *c != 0; ++c) after += (char)*c;
    FreeAndClear(&text);
  }});
  EXPECT_EQ(positionAfterEleven, 11);
  EXPECT_EQ(positionAfterTwelve, 1);
  EXPECT_NE(after, "N/A");
  EXPECT_NE(after.find("MHz"), std::string::npos) << after;
}

struct RowCase {
  const char *name;
  UINT16 form;
  const char *prompt;
  UINT32 rowStyle;
  UINT32 promptStyle;
  // The WidgetKind as a number, made with Code, since nodes store their widget kind that way.
  UINT32 promptWidget;
  // Whether the row also has a value child: submenus, subtitles and separators have none.
  bool hasValue;
};

class FormRows : public AdvancedFrame, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FormRows, TakeTheirStylesFromTheControlType) {
  const RowCase &c = GetParam();
  bool found = false, hasPrompt = false, hasValue = false;
  UINT32 rowStyle = 0, promptStyle = 0, promptWidget = 0;
  InSetup({[&] {
    pages::ShowFormPage(IndexOf(c.form));
    LayoutNode *row = RowByPrompt(c.form, c.prompt);
    // This return leaves the step, not the test; found stays false and the assertion after the
    // session reports the missing prompt.
    if (row == nullptr) return;
    found = true;
    rowStyle = row->StyleId;
    LayoutNode *prompt = ChildWithSubKind(row, kSubKindPrompt);
    hasPrompt = prompt != nullptr;
    if (prompt != nullptr) {
      promptStyle = prompt->StyleId;
      promptWidget = prompt->WidgetKind;
    }
    hasValue = ChildWithSubKind(row, kSubKindValue) != nullptr;
  }});
  ASSERT_TRUE(found) << c.prompt;
  ASSERT_TRUE(hasPrompt);
  EXPECT_EQ(rowStyle, c.rowStyle);
  EXPECT_EQ(promptStyle, c.promptStyle);
  EXPECT_EQ(promptWidget, c.promptWidget);
  EXPECT_EQ(hasValue, c.hasValue);
}

// The name of a case becomes part of the test's name, so GoogleTest needs it unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    DemoBoard, FormRows,
    ::testing::Values(
        RowCase{"Subtitle", board::kFormMain, "BIOS Information", kStyleStatementRow, kStyleTypeEightPrompt,
                Code(WidgetKind::TextLabel), false},
        RowCase{"Text", board::kFormMain, "BIOS Version", kStyleStatementRow, kStyleTextPrompt,
                Code(WidgetKind::TextLabel), true},
        RowCase{"Separator", board::kFormMain, ":--:", kStyleStatementRow, kStyleSeparatorRow,
                Code(WidgetKind::SeparatorLine), false},
        RowCase{"OneOf", board::kFormMain, "System Language", kStyleRow, kStyleOneOfPrompt,
                Code(WidgetKind::TextLabel), true},
        RowCase{"Date", board::kFormMain, "System Date", kStyleDateTimeRow, kStylePrompt, Code(WidgetKind::TextLabel),
                true},
        RowCase{"Submenu", board::kFormAdvanced, "SATA Configuration", kStyleSubmenuRow, kStyleSubmenu,
                Code(WidgetKind::Button), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AdvancedFrame, ASubmenuRowStartsWithItsArrow) {
  UINT32 first = 0;
  InSetup({[&] {
    // A missing row leaves first at 0, which fails the expectation below.
    if (LayoutNode *row = RowByPrompt(board::kFormAdvanced, "SATA Configuration")) first = row->FirstChild->StyleId;
  }});
  EXPECT_EQ(first, kStyleSubmenuArrow);
}

// A sub-page starts with its back row; a top-level page does not. The back button goes up.
TEST_F(AdvancedFrame, OnlySubPagesStartWithABackRowThatGoesUp) {
  UINT32 mainFirst = 0, sataFirst = 0;
  UINT16 shownAfterBack = 0;
  InSetup({[&] {
    mainFirst = RowList(board::kFormMain)->FirstChild->StyleId;
    pages::ShowFormPage(IndexOf(board::kFormSata));
    LayoutNode *back = RowList(board::kFormSata)->FirstChild;
    sataFirst = back->StyleId;
    // The button is the second child of the back row. Its handler is called directly, without a
    // pointer event.
    LayoutNode *button = back->FirstChild->NextSibling;
    pages::OnBackRow(button->Descriptor, nullptr);
    shownAfterBack = pages::CurrentFormId();
  }});
  EXPECT_NE(mainFirst, kStyleListHeading);
  EXPECT_EQ(sataFirst, kStyleListHeading);
  EXPECT_EQ(shownAfterBack, board::kFormAdvanced);
}

// Esc goes back a level; at the top it asks "Exit Without Saving" with action 2.
TEST_F(AdvancedFrame, EscGoesUpALevelThenAsksToLeaveAtTheTop) {
  UINT16 afterFirst = 0;
  bool asked = false;
  // The work is split where input is involved: a key sent in one step is handled by the loop
  // before the next step looks at the result.
  InSetup({[&] {
             pages::ShowFormPage(IndexOf(board::kFormSata));
             Key(SCAN_ESC);
           },
           [&] {
             afterFirst = pages::CurrentFormId();
             Key(SCAN_ESC);
           },
           [&] {
             // Both parts matter: the message box must be what is shown, and it must have been
             // opened for leaving without saving.
             asked = gToolkit.Pages.ShownRoot == pages::MessageBoxRoot() && pages::gPages.MessageBox.Shown.Action == 2;
           }});
  EXPECT_EQ(afterFirst, board::kFormAdvanced);
  EXPECT_TRUE(asked);
}

// Back on a page the remembered question is focused again; when it is gone, the first item.
TEST_F(AdvancedFrame, ARememberedRowThatIsGoneFallsBackToTheFirstItem) {
  CView *remembered = nullptr, *focusedRemembered = nullptr, *first = nullptr, *focusedGone = nullptr;
  InSetup({[&] {
    const UINT16 main = IndexOf(board::kFormMain);
    LayoutNode *page = pages::ShowFormPage(main);
    // With no remembered question in play, the focus shows which item the page picks by itself.
    first = Focused();
    LayoutNode *row = RowByPrompt(board::kFormMain, "System Date");
    const SetupControl *control = EngineControlOf(row->Descriptor);
    // A question is remembered by its id together with its device path string id. Both are written
    // by hand here, in place of a visit to the row.
    page->Descriptor->FocusKey[0] = control->QuestionId;
    page->Descriptor->FocusKey[1] = control->DevicePathStringId;
    remembered = pages::FindRememberedRow(page);
    // Set anew before each of the two returns, so that ShowFormPage looks at the remembered key
    // both times.
    pages::gPages.Frame.ReturnToRememberedRow = TRUE;
    pages::ShowFormPage(main);
    focusedRemembered = Focused();
    // The focus leaves the page (to its tab), and the remembered question is no longer there.
    LayoutNode *tab = pages::gPages.Frame.Tabs[1];
    // Without this the focus could still be on the page from the step before, and the fallback
    // would not be what put it there.
    FocusViewInListeners(GetGuiManager(), tab->Widget->GetView());
    page->Descriptor->FocusKey[0] = 0xFFFE;
    pages::gPages.Frame.ReturnToRememberedRow = TRUE;
    pages::ShowFormPage(main);
    focusedGone = Focused();
  }});
  ASSERT_NE(remembered, nullptr);
  EXPECT_EQ(focusedRemembered, remembered);
  // If the remembered row were also the first item, returning to it and falling back could not be
  // told apart.
  EXPECT_NE(remembered, first);
  EXPECT_EQ(focusedGone, first);
}

// The help line follows the focused question.
TEST_F(AdvancedFrame, AFocusedRowShowsItsHelp) {
  UINT32 subKind = 0;
  const VOID *data = nullptr, *control = nullptr;
  InSetup({[&] {
    pages::ShowFormPage(IndexOf(board::kFormMain));
    LayoutNode *row = RowByPrompt(board::kFormMain, "System Language");
    // The focus handler is called directly, so the row need not be reached with keys.
    pages::OnQuestionRowFocus(row->Descriptor, FALSE);
    const NodeDescriptor *line = pages::FrameNodeById(pages::kStyleHelpLine)->Descriptor;
    subKind = line->SubKind;
    data = line->Data;
    control = row->Descriptor->Data;
  }});
  EXPECT_EQ(subKind, kSubKindHelp);
  // The pointers must be equal: the help line refers to the focused row's own control and holds no
  // copy.
  EXPECT_EQ(data, control);
}

// Another tab's page slides in when "Setup" byte 441 is 0; the same tab's does not.
TEST_F(AdvancedFrame, OnlyAnotherTabsPageSlidesIn) {
  // The starting values are the opposite of what is expected, so a session that does not reach the
  // clicks fails.
  bool sameSlides = true, otherSlides = false;
  InSetup({[&] {
    // Looks up the current page at each call, because a tab click can change it. A page without a
    // widget counts as not sliding.
    auto sliding = [] {
      LayoutNode *page = pages::gPages.Frame.CurrentFormPage;
      auto *container = static_cast<widgets::CPageContainer *>(page->Widget);
      return container != nullptr && container->IsSliding() != 0;
    };
    // The tabs are found by form id, so the test does not depend on their positions.
    LayoutNode *mainTab = nullptr, *tweakerTab = nullptr;
    for (LayoutNode *tab : pages::gPages.Frame.Tabs) {
      const UINT16 form = static_cast<FormTabData *>(tab->Descriptor->Data)->FormId;
      if (form == board::kFormMain) mainTab = tab;
      if (form == board::kFormTweaker) tweakerTab = tab;
    }
    // The frame opens on the Main form, so this click stays on the same tab. It has to come before
    // the Tweaker click, after which Main would be another tab's page.
    pages::OnFormTab(mainTab->Descriptor, nullptr);
    sameSlides = sliding();
    pages::OnFormTab(tweakerTab->Descriptor, nullptr);
    otherSlides = sliding();
  }});
  EXPECT_FALSE(sameSlides);
  EXPECT_TRUE(otherSlides);
}

TEST_F(AdvancedFrame, DefaultFavoritesAreSeededOnlyWithoutMyFav) {
  size_t seeded = 0, withMyFav = 0;
  InSetup({[&] {
    pages::FrameState &frame = pages::gPages.Frame;
    // The frame may have seeded its favourites already on entry. State and list are both reset so
    // that the call below starts afresh and its result can be counted.
    frame.FavoritesSeedState = 0;
    frame.Favorites.clear();
    pages::SeedDefaultFavorites();
    seeded = frame.Favorites.size();
    UINT8 one[6] = {1};
    // The attributes 7 are non-volatile, boot service and runtime access together. The variable
    // holds six bytes with only the first one set.
    rt()->SetVariable(const_cast<CHAR16 *>(u"MyFav"), const_cast<EFI_GUID *>(&kMyFavGuid), 7, sizeof(one), one);
    frame.FavoritesSeedState = 0;
    // Emptied again, or the favourites from the first seeding would still be counted.
    frame.Favorites.clear();
    pages::SeedDefaultFavorites();
    withMyFav = frame.Favorites.size();
  }});
  EXPECT_GT(seeded, 0u);
  EXPECT_EQ(withMyFav, 0u);
}

// F7 on the frame keeps the focus to come back to; on a dialog it does nothing.
TEST_F(AdvancedFrame, F7OnTheFrameKeepsTheFocusAndOnADialogDoesNothing) {
  NodeDescriptor *focus = nullptr, *kept = nullptr, *keptOnDialog = nullptr;
  InSetup({[&] {
    // Taken before the toggle, which may move the focus.
    focus = gToolkit.Pages.CurrentFocus;
    pages::ToggleDashboard(0, 0, 0);
    kept = pages::gPages.Frame.DashboardReturnFocus;
    // Cleared so that a value left from the first toggle is not taken for one kept on the dialog.
    pages::gPages.Frame.DashboardReturnFocus = nullptr;
    AskQuitWithoutSaving(2);
    pages::ToggleDashboard(0, 0, 0);
    keptOnDialog = pages::gPages.Frame.DashboardReturnFocus;
  }});
  EXPECT_EQ(kept, focus);
  EXPECT_EQ(keptOnDialog, nullptr);
}

// The board-item flag (byte 1 of "SIBoardItemControl") takes the logo out of the frame.
TEST_F(AdvancedFrame, TheBoardItemFlagTakesTheLogoOut) {
  const EFI_GUID &kBoardItemControlGuid = board::kBoardItemControlGuid;
  // Each value gets a setup session of its own, and the variable is written before the session
  // starts, so the frame is built with the flag in place. Ending with 0 also shows that the logo
  // comes back.
  for (const UINT8 flag : {UINT8{1}, UINT8{0}}) {
    SCOPED_TRACE(flag);
    UINT8 bytes[29] = {};
    UINTN size = sizeof(bytes);
    UINT32 attributes = 0;
    // Read, change, write back: the other bytes and the attributes stay as the board had them, so
    // a difference in the frame comes from byte 1.
    ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), const_cast<EFI_GUID *>(&kBoardItemControlGuid),
                                &attributes, &size, bytes),
              EFI_SUCCESS);
    bytes[1] = flag;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), const_cast<EFI_GUID *>(&kBoardItemControlGuid),
                                attributes, size, bytes),
              EFI_SUCCESS);
    bool logo = false;
    UINT32 rows = 0;
    InSetup({[&] {
      logo = pages::FrameNodeById(pages::kFrameLogoKey) != nullptr;
      rows = pages::gPages.Frame.Page.Count;
    }});
    EXPECT_EQ(logo, flag == 0);
    // The logo accounts for exactly one entry: 36 with it, 35 without.
    EXPECT_EQ(rows, flag == 0 ? 36u : 35u);
  }
}

// Near the right edge the hot-key tooltip moves left; the language tooltip stays as it was.
TEST_F(AdvancedFrame, TooltipsAtTheEdgeMoveLeftExceptTheLanguages) {
  // -1 is none of the expected positions, so a step that does not run shows up as a failure.
  INT32 inside = -1, hotKeysX = -1, languageX = -1;
  BOOLEAN shown = FALSE;
  // The pointer is moved in a step of its own, so the new position has been taken in before the
  // tooltip handler runs in the next.
  InSetup({[&] { Move(300, 300); },
           [&] {
             CView *tip = gToolkit.RepaintManager->TooltipView;
             UINT16 enter = 0;
             pages::OnHotKeysButton(pages::FrameNodeById(0x700d)->Descriptor, &enter);
             inside = tip->GetX();
             Move(1010, 700);
           },
           [&] {
             CView *tip = gToolkit.RepaintManager->TooltipView;
             UINT16 enter = 0;
             pages::OnHotKeysButton(pages::FrameNodeById(0x700d)->Descriptor, &enter);
             hotKeysX = tip->GetX();
             shown = tip->IsVisible();
             // Puts the tooltip at a position no placement by the pointer at 1010 would give, so
             // finding 5 afterwards shows that the language button left it alone.
             tip->SetX(5);
             pages::OnLanguageButton(pages::FrameNodeById(0x7012)->Descriptor, &enter);
             languageX = tip->GetX();
           }});
  EXPECT_EQ(inside, 300);
  // With the pointer at 1010 the tooltip lands at 899, which is 111 further left. At 300 there was
  // room, and it stood at the pointer itself.
  EXPECT_EQ(hotKeysX, 1024 - 125);
  EXPECT_TRUE(shown);
  EXPECT_EQ(languageX, 5);
}

// The FAQ box stands behind the frame until the pointer is on the FAQ button, and goes back when
// it leaves; a press raises it again.
TEST_F(AdvancedFrame, FaqBoxFollowsThePointerOnItsButton) {
  // Gives -1 while either page lacks its widget, 1 when the FAQ box is above the frame, and 0
  // otherwise.
  auto inFront = [] {
    toolkit::LayoutNode *faq = pages::gPages.Frame.FaqPage.Root();
    toolkit::LayoutNode *frame = pages::AdvancedFrameRoot();
    if (faq == nullptr || faq->Widget == nullptr || frame == nullptr || frame->Widget == nullptr) return -1;
    CView *content = toolkit::GetRootWidget()->GetContentView();
    int at = 0, faqAt = -1, frameAt = -1;
    // Stacking follows the order of the siblings, with later ones in front, so it is enough to
    // compare the two positions in the content view's child list.
    for (CView *v = content->GetFirstChild(); v != nullptr; v = v->GetNextSibling(), ++at) {
      if (v == faq->Widget->GetView()) faqAt = at;
      if (v == frame->Widget->GetView()) frameAt = at;
    }
    return faqAt > frameAt ? 1 : 0;
  };
  // -2 is not a result of inFront, so a step that was skipped cannot be mistaken for one that
  // found no widgets.
  int before = -2, hovered = -2, left = -2, pressed = -2;
  InSetup({[&] {
             before = inFront();
             // This point lies on the FAQ button. The box is looked at in the next step, once the
             // move has been handled.
             Move(833, 718);
           },
           [&] {
             hovered = inFront();
             Move(400, 300);
           },
           [&] {
             left = inFront();
             // The pointer has left and the box is behind again, so the press alone must bring it
             // forward.
             pages::OnFaqButton(pages::FrameNodeById(0x702e)->Descriptor, nullptr);
             pressed = inFront();
           }});
  EXPECT_EQ(before, -1);  // no widgets until first needed
  EXPECT_EQ(hovered, 1);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
