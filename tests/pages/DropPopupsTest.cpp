// The language and lighting popups in a session on the demo board, opened as the tool bar's
// buttons open them and driven with real keys: what each lists and selects, the language
// written to its store at once with every text fetched again, the lighting bytes changed in the
// working copy only, and F4 away from the frame's and the dashboard's lighting button.
#include <uefi/SimpleText.h>

#include <cstring>

#include "DialogSession.h"
#include "boot/events/SetupVariableAccess.h"
#include "engine/cache/VariableCache.h"
#include "engine/forms/MainFormSet.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/datetime/DateTimeDialog.h"
#include "pages/language/DropPopups.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class DropPopups : public DialogSession {
 protected:
  std::string StoredLanguage() {
    char code[64] = {};
    UINTN size = sizeof(code) - 1;
    EFI_GUID guid = EFI_GLOBAL_VARIABLE;
    if (rt()->GetVariable(const_cast<CHAR16 *>(u"PlatformLang"), &guid, nullptr, &size, code) != EFI_SUCCESS) return "";
    return std::string(code, strnlen(code, size));
  }
  static int LanguageIndex(const std::string &code) {
    const auto &languages = gHiiStrings.Languages;
    for (size_t i = 0; i < languages.size(); ++i) {
      if (languages[i].Code == code) return (int)i;
    }
    return -1;
  }
  // The selected row of the popup's list block.
  static int Selected(LayoutNode *root) {
    LayoutNode *list = root != nullptr ? root->FirstChild : nullptr;
    StaticListData *block = list != nullptr ? StaticListOf(list->Descriptor) : nullptr;
    return block != nullptr ? block->Selected : -1;
  }
  // Clicks the row of the popup's list (the popup stands at the top left until its opener
  // places it).
  void Pick(int row) { Click(40, 11 + 22 * row); }
  // The rows the popup's list was given.
  static bool Lists(const DropPopupState &popup, std::initializer_list<const char16_t *> rows) {
    if (popup.Items.Count != rows.size()) return false;
    UINTN i = 0;
    for (const char16_t *row : rows) {
      if (std::u16string(reinterpret_cast<const char16_t *>(popup.Items.Items[i++])) != row) return false;
    }
    return true;
  }
  static UINT8 *LedBytes() {
    UINT8 *bytes = nullptr;
    EXPECT_TRUE(FindWorkingCopy(u"SetupLedData", SETUP_VARIABLE_GUID, 4, &bytes));
    return bytes;
  }
};

// French current: the names in their own language with "Français" selected; choosing Deutsch
// writes "PlatformLang" before any save and shows the page again in German.
TEST_F(DropPopups, LanguageChoiceIsStoredAtOnceAndEveryTextFollows) {
  int french = -1, german = -1;
  // A board with three platform languages, French current.
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  const char codes[] = "en-US;fr-FR;de-DE", current[] = "fr-FR";
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLangCodes"), &global, 6, sizeof(codes), (VOID *)codes),
            EFI_SUCCESS);
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), &global, 7, sizeof(current), (VOID *)current),
            EFI_SUCCESS);
  InitPlatformLanguages();
  std::vector<std::string> frenchTexts, germanTexts;
  bool listed = false, storedAtOnce = false, popupGone = false;
  int selected = -1;
  const Steps steps = {
      [&] {
        PassUntilIdle();
        french = LanguageIndex("fr-FR");
        german = LanguageIndex("de-DE");
        ASSERT_GE(french, 0);
        ASSERT_GE(german, 0);
        frenchTexts = Texts();
        ShowLanguagePopup();
      },
      [&] {
        listed = Lists(gPages.Language, {u"English", u"Français", u"Deutsch"});
        selected = Selected(LanguagePopupRoot());
        Pick(german);
      },
      [] {}, [] {}, [] {},
      [&] {
        storedAtOnce = StoredLanguage() == "de-DE" && gSettingsChanged != 0;
        popupGone = gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage;
        germanTexts = Texts();
      },
  };
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(listed) << Dump();
  EXPECT_EQ(selected, french);
  EXPECT_TRUE(storedAtOnce) << StoredLanguage();
  EXPECT_TRUE(popupGone);
  EXPECT_STREQ(gHiiStrings.EngineLanguage.data(), "de-DE");
  EXPECT_NE(frenchTexts, germanTexts);
}

// A mode byte of 1 selects "ON"; "OFF" sets bytes 0 and 3, keeps 1 and 2, and does not mark the
// settings changed (the save writes it with the rest).
TEST_F(DropPopups, LightingChoiceChangesTheWorkingBytesInPlace) {
  bool listed = false;
  int selected = -1;
  UINT8 after[4] = {};
  UINT8 changedMark = 0xEE;
  // The board's lighting variable as the store holds it.
  UINT8 start[4] = {1, 7, 8, 1};
  EFI_GUID guid = SETUP_VARIABLE_GUID;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"SetupLedData"), &guid, 7, sizeof(start), start), EFI_SUCCESS);
  const Steps steps = {
      [&] {
        PassUntilIdle();
        gSettingsChanged = 0;
        ShowLedPopup();
      },
      [&] {
        listed = Lists(gPages.Led, {u"OFF", u"ON"});
        selected = Selected(LedPopupRoot());
        Pick(0);
      },
      [] {}, [] {}, [] {},
      [&] {
        if (UINT8 *led = LedBytes()) std::memcpy(after, led, sizeof(after));
        changedMark = gSettingsChanged;
      },
  };
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(listed) << Dump();
  EXPECT_EQ(selected, 1);
  const UINT8 expected[4] = {0, 7, 8, 0};
  EXPECT_EQ(std::memcmp(after, expected, sizeof(after)), 0)
      << (int)after[0] << " " << (int)after[1] << " " << (int)after[2] << " " << (int)after[3];
  EXPECT_EQ(changedMark, 0);
}

// F4 on the frame opens the lighting popup under its button; over a dialog it opens nothing.
TEST_F(DropPopups, F4OpensTheLightingPopupOnlyOnTheFrame) {
  BOOLEAN onFrame = FALSE, overDialog = TRUE;
  const Steps steps = {
      [&] {
        PassUntilIdle();
        Key(SCAN_F4);
      },
      [&] {
        onFrame = LedPopupRoot() != nullptr && gToolkit.Pages.ShownRoot == LedPopupRoot();
        OpenDateTimeDialog();
      },
      [&] { Key(SCAN_F4); },
      [&] { overDialog = gToolkit.Pages.ShownRoot != DateTimeRoot(); },
  };
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(onFrame);
  EXPECT_FALSE(overDialog);
}

}  // namespace
