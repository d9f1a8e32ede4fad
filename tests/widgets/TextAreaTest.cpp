// The text area: insertion at the caret, the 9-line limit with its undo and warning, the caret
// at the ends, a click below the text, the maximum length, and the edited text kept whole when
// the focus leaves.
#include <gtest/gtest.h>

#include <cstring>

#include "WidgetWorld.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextObjects.h"
#include "engine/text/TextPopupState.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "toolkit/nodes/ValueRecord.h"
#include "widgets/TextArea.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr EFI_GUID kStringsGuid = {0x7e0c51a2, 0x64d3, 0x4b8e, {0x9f, 0x21, 0x3a, 0x55, 0x0c, 0x18, 0x6b, 0x40}};

class TextAreas : public WidgetWorld {
 protected:
  // The driver's own strings of the line-limit warning, so the box can show them.
  void SetUp() override {
    WidgetWorld::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    fwbuild::StringPackageBuilder strings({"en-US"});
    strings.ReserveThrough(55);
    ASSERT_EQ(strings.Add(u"Ok"), 56);
    strings.ReserveThrough(kLineLimitTitleString - 1);
    ASSERT_EQ(strings.Add(u"Warning"), kLineLimitTitleString);
    ASSERT_EQ(strings.Add(u"limit the lines to 9 maximum."), kLineLimitTextString);
    list_ = fwbuild::PackageListBuilder(kStringsGuid).Add(strings.Packages()).Build();
    EFI_HII_HANDLE handle = nullptr;
    ASSERT_EQ(gStartup.HiiDatabase->NewPackageList(gStartup.HiiDatabase,
                                                   (EFI_HII_PACKAGE_LIST_HEADER *)list_.data(), nullptr, &handle),
              EFI_SUCCESS);
    gStartup.OwnHiiHandle = handle;
    gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}};
    EFI_GUID global = EFI_GLOBAL_VARIABLE;
    char language[] = "en-US";
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), &global,
                                EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, sizeof(language), language),
              EFI_SUCCESS);
    // The engine's text screen and key input, which its modal boxes use, as a session has them.
    SetTextGeometry(100, 31);
    ASSERT_EQ(AllocateScreenBuffers(7), EFI_SUCCESS);
    ASSERT_EQ(SelectTextMode(), EFI_SUCCESS);
    ASSERT_EQ(CreateInputSource(&gTextPopups.Input), EFI_SUCCESS);
  }
  void TearDown() override {
    DestroyInputSource(&gTextPopups.Input);
    WidgetWorld::TearDown();
  }
  CTextArea *MakeArea(std::u16string_view text, UINT16 maximum) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(1014, ContentView());
    EXPECT_TRUE(made);
    auto *area = static_cast<CTextArea *>(made.Get());
    area->SetEngineHandle(&descriptor_);
    area->ApplyProperties(Props({P(301, 100), P(302, 100), P(303, 600), P(304, 500), P(305, 0xFFFFFFFF)}));
    VOID *record = MakeTextLimitsRecord(0, maximum);
    area->SetDisplayFormat(*static_cast<UINT32 *>(record));
    area->SetValue(record);
    area->SetValueKind(105);
    area->SetFocusable(TRUE);
    area->SetState(kItemNormal);
    area->SetData(PoolText(text), PoolTextSize(text));
    Pass();  // the text is laid out as drawn
    return area;
  }
  // A key as the GUI manager hands it on: the action with its character.
  BOOLEAN Press(CTextArea *area, EngineAction action, CHAR16 character = 0, UINT16 scan = 0) {
    Manager()->Key.UnicodeChar = character;
    Manager()->Key.ScanCode = scan;
    return area->GetView()->OnKey((UINT32)action);
  }
  static std::string Text(const CTextArea *area) { return Utf16ToUtf8(area->GetEditText()); }

  std::vector<UINT8> list_;
};

TEST_F(TextAreas, TypingGoesInBeforeTheCaretAndEnterBreaksTheLine) {
  CTextArea *area = MakeArea(u"ac", 40);
  EXPECT_TRUE(Press(area, EngineAction::Right));
  EXPECT_TRUE(Press(area, EngineAction::Letter, u'b'));
  EXPECT_EQ(Text(area), "abc");
  EXPECT_EQ(area->GetCaret(), 2);
  EXPECT_TRUE(Press(area, EngineAction::Enter, 0x000D));
  EXPECT_EQ(Text(area), "ab\nc");
  EXPECT_EQ(area->GetCaret(), 3);
  EXPECT_EQ(Utf16ToUtf8(area->GetTextWidget()->GetText()), "ab\nc");
  EXPECT_EQ(area->GetTextWidget()->CaretIndex, 3);
  // Tab goes on to the focus chain; a key with a scan code and one without a character do not type.
  EXPECT_FALSE(Press(area, EngineAction::NextField, 0x0009));
  EXPECT_TRUE(Press(area, EngineAction::Escape, 0, 0x17));
  EXPECT_FALSE(Press(area, EngineAction::Letter, 0));
  EXPECT_EQ(Text(area), "ab\nc");
}

TEST_F(TextAreas, LeftAndBackspaceAtCaretZeroChangeNothing) {
  CTextArea *area = MakeArea(u"xy", 40);
  ASSERT_EQ(area->GetCaret(), 0);
  EXPECT_TRUE(Press(area, EngineAction::Left));
  EXPECT_TRUE(Press(area, EngineAction::DeleteBack, 0x0008));
  EXPECT_EQ(Text(area), "xy");
  EXPECT_EQ(area->GetCaret(), 0);
  EXPECT_TRUE(Press(area, EngineAction::Right));
  EXPECT_TRUE(Press(area, EngineAction::DeleteBack, 0x0008));
  EXPECT_EQ(Text(area), "y");
  EXPECT_EQ(area->GetLength(), 1);
  EXPECT_EQ(area->GetCaret(), 0);
}

TEST_F(TextAreas, ABreakAfterNineLinesIsUndoneWithTheWarning) {
  CTextArea *area = MakeArea(u"1\n2\n3\n4\n5\n6\n7\n8\n9", 60);
  for (int i = 0; i < 17; ++i) Press(area, EngineAction::Right);
  ASSERT_EQ(area->GetCaret(), 17);
  // The warning box waits for its key: it is queued before the break that raises it.
  const size_t mark = Console().Text().Transcript().size();
  Key(0, CHAR_CARRIAGE_RETURN);
  EXPECT_TRUE(Press(area, EngineAction::Enter, 0x000D));
  EXPECT_EQ(Text(area), "1\n2\n3\n4\n5\n6\n7\n8\n9");
  EXPECT_EQ(area->GetLength(), 17);
  EXPECT_EQ(area->GetCaret(), 17);
  EXPECT_NE(Console().Text().Transcript().find(u"limit the lines to 9 maximum.", mark), std::u16string::npos);
  // A character on the ninth line is no new line.
  EXPECT_TRUE(Press(area, EngineAction::Digit, u'0'));
  EXPECT_EQ(Text(area), "1\n2\n3\n4\n5\n6\n7\n8\n90");
}

TEST_F(TextAreas, AtTheMaximumLengthKeysAreConsumedAndIgnored) {
  CTextArea *area = MakeArea(u"abcdef", 4);
  EXPECT_EQ(Text(area), "abcd");
  EXPECT_TRUE(Press(area, EngineAction::Letter, u'z'));
  EXPECT_TRUE(Press(area, EngineAction::Enter, 0x000D));
  EXPECT_EQ(Text(area), "abcd");
  // Without a maximum there is no buffer: keys still are consumed and change nothing.
  CTextArea *fixed = MakeArea(u"ro", 0);
  EXPECT_TRUE(Press(fixed, EngineAction::Letter, u'z'));
  EXPECT_EQ(Text(fixed), "");
  EXPECT_EQ(Utf16ToUtf8(fixed->GetTextWidget()->GetText()), "ro");
}

TEST_F(TextAreas, AClickBelowTheLastLinePutsTheCaretAtTheEnd) {
  CTextArea *area = MakeArea(u"first\nsecond", 40);
  CView *view = area->GetView();
  view->OnClick(20, 400, 0, view);
  EXPECT_EQ(area->GetCaret(), 12);
  // On the first line, at its start.
  view->OnClick(15, 8, 0, view);
  EXPECT_EQ(area->GetCaret(), 0);
  // Down keeps the column.
  Pass();
  EXPECT_TRUE(Press(area, EngineAction::Down));
  EXPECT_EQ(area->GetCaret(), 6);
  EXPECT_TRUE(Press(area, EngineAction::Up));
  EXPECT_EQ(area->GetCaret(), 0);
}

TEST_F(TextAreas, TheEditedTextIsKeptWholeWhenTheFocusLeaves) {
  CTextArea *area = MakeArea(u"ab", 40);
  CView *view = area->GetView();
  view->OnFocusGained();
  for (CHAR16 c : std::u16string_view(u"longer than before")) Press(area, EngineAction::Letter, c);
  view->OnFocusLost();
  const std::u16string expected = u"longer than beforeab";
  ASSERT_EQ(area->GetDataLength(), (expected.size() + 1) * sizeof(CHAR16));
  EXPECT_EQ(Utf16ToUtf8(static_cast<const CHAR16 *>(area->GetData())), Utf16ToUtf8(expected.c_str()));
  EXPECT_FALSE(area->GetTextWidget()->CaretVisible);
}

}  // namespace
