/*
 * Checks how texts are looked up, matched to a language, created and formatted in the string
 * database. HiiStrings publishes a small English and French list, and NineLanguages adds a second
 * list and fills the global language table that the writing functions walk. Results are read back
 * either through the functions under test or straight from the simulated database, which keeps a
 * faulty reader from hiding a faulty writer. Refused calls are staged with ScriptedHiiString. The
 * platform language is cached by one reader and read again by another, so the order of
 * SetPlatformLang and the first lookup matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "EngineWorld.h"
#include "ScriptedHiiString.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hii/Languages.h"
#include "lib/Utf16.h"

namespace vexo::test {
namespace {

// Takes a pool string and returns it as a std::u16string (nullopt for NULL).
std::optional<std::u16string> Take(CHAR16 *text) {
  // Keeps NULL apart from an empty string, as both are possible answers of GetHiiString.
  if (text == nullptr) return std::nullopt;
  std::u16string copy(text);
  // Frees the block once the text is copied, so tests can call this inline and still count pool
  // blocks.
  FreeAndClear(&text);
  return copy;
}

class HiiStrings : public EngineWorld {
 protected:
  void SetUp() override {
    EngineWorld::SetUp();
    // "Exit" has a French text and "Only English" has none. That gap is what the fallback rows
    // rely on.
    fwbuild::StringPackageBuilder strings({"en-US", "fr-FR"});
    exitId = strings.Add(u"Exit");
    strings.Set(exitId, "fr-FR", u"Quitter");
    englishOnlyId = strings.AddPrimary(u"Only English");
    list = PublishStrings(strings);
  }

  // Reads the database directly, without any language fallback, so it shows what is stored under
  // exactly this language.
  std::u16string Stored(EFI_STRING_ID id, const char *language, EFI_STATUS *status = nullptr) {
    std::u16string text;
    const EFI_STATUS s = hii->LookupString(list, id, language, &text);
    if (status != nullptr) *status = s;
    return text;
  }

  // Replaces the whole language table. The order counts, because NewStringAllLanguages starts with
  // the first code that the package list carries.
  void UseLanguages(std::initializer_list<const char *> codes) {
    gHiiStrings.Languages.clear();
    for (const char *code : codes) {
      PlatformLanguage language;
      language.Code = code;
      language.WideCode = Utf8ToUtf16(code);
      gHiiStrings.Languages.push_back(language);
    }
  }

  EFI_HII_HANDLE list = nullptr;
  EFI_STRING_ID exitId = 0, englishOnlyId = 0;
};

struct FallbackRow {
  const char *name;
  const char *platformLang;  // nullptr: no "PlatformLang"
  const CHAR16 *language;    // the caller's language
  int id;                    // 0 exit, 1 English only, 2 unknown
  const CHAR16 *expected;    // nullptr: NULL
};

std::string FallbackName(const ::testing::TestParamInfo<FallbackRow> &row) { return row.param.name; }

// Inherits the fixture and the parameter interface separately, so that each row runs against a
// freshly published list.
class GetHiiStringFallbacks : public HiiStrings, public ::testing::WithParamInterface<FallbackRow> {};

TEST_P(GetHiiStringFallbacks, FindsTheTextOrNothing) {
  const FallbackRow &row = GetParam();
  // A row with nullptr leaves the variable unset, which is a different case from an empty value.
  if (row.platformLang != nullptr) SetPlatformLang(row.platformLang);
  // Indexed by the row's id field. 0x77 is an id that the small list does not contain.
  const EFI_STRING_ID ids[] = {exitId, englishOnlyId, 0x77};
  const auto text = Take(GetHiiString(list, ids[row.id], row.language));
  if (row.expected == nullptr) {
    EXPECT_FALSE(text.has_value());
  } else {
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, row.expected);
  }
}

// "de-DE" matches neither language and ends at English "Exit". "en-GB" has no whole match either,
// but shares "en" with "en-US". For "fr-FR" with the English-only id the language is found but the
// text is not, so the other languages of the list are tried.
INSTANTIATE_TEST_SUITE_P(
    Table, GetHiiStringFallbacks,
    ::testing::Values(FallbackRow{"PlatformLanguage", "fr-FR", nullptr, 0, u"Quitter"},
                      FallbackRow{"UnlistedLanguageFallsToEnglish", "de-DE", nullptr, 0, u"Exit"},
                      FallbackRow{"FirstSubtagMatches", "en-GB", nullptr, 0, u"Exit"},
                      FallbackRow{"MissingInLanguageWalksTheList", "fr-FR", nullptr, 1, u"Only English"},
                      FallbackRow{"CallersLanguageNeedsNoPlatformLang", nullptr, u"fr-FR", 0, u"Quitter"},
                      FallbackRow{"CallersLanguageWins", "en-US", u"fr-FR", 0, u"Quitter"},
                      FallbackRow{"NoPlatformLangGivesNull", nullptr, nullptr, 0, nullptr},
                      FallbackRow{"UnknownIdGivesNull", "fr-FR", nullptr, 2, nullptr}),
    FallbackName);

TEST_F(HiiStrings, DirectFallbacksAskDefaultLanguageCodeThenEnglish) {
  ScriptedHiiString scripted(bs(), hii->Handle(), hii->Strings());
  scripted.failLanguages = true;  // the candidate lookup finds no language
  SetPlatformLang("fr-FR");
  EXPECT_FALSE(Take(GetHiiString(list, exitId, nullptr)).has_value());
  // The first code is asked for literally, by that name. The recorded list proves that exactly
  // these two requests were made, in this order.
  EXPECT_EQ(scripted.gets, (std::vector<std::string>{"DEFAULT_LANGUAGE_CODE", "en-US"}));

  // Already in English: "en-US" is not asked again.
  scripted.gets.clear();
  EXPECT_FALSE(Take(GetHiiString(list, exitId, u"en-US")).has_value());
  EXPECT_EQ(scripted.gets, (std::vector<std::string>{"DEFAULT_LANGUAGE_CODE"}));
}

TEST_F(HiiStrings, RefusedNullProbeIsRepeatedWithATwoByteBlock) {
  ScriptedHiiString scripted(bs(), hii->Handle(), hii->Strings());
  scripted.nullProbeInvalid = true;
  SetPlatformLang("fr-FR");
  // The probe without a buffer is refused, yet the lookup must go on and fetch the text with a
  // real one.
  EXPECT_EQ(Take(GetHiiString(list, exitId, nullptr)), u"Quitter");

  // When no language has the string, that block comes back as an empty string.
  EXPECT_EQ(Take(GetHiiString(list, 0x77, u"en-US")), u"");
  EXPECT_EQ(Take(GetHiiString(list, 0x77, u"fr-FR")), u"");
  // Both the small probe block and the returned strings must have been freed by now.
  EXPECT_EQ(platform().GetPool().OutstandingBlocks(), 0u);
}

TEST_F(HiiStrings, EngineCacheKeepsTheFirstLanguageLibraryRereads) {
  SetPlatformLang("fr-FR");
  EXPECT_EQ(Take(GetHiiString(list, exitId, nullptr)), u"Quitter");
  SetPlatformLang("en-US");
  // The variable now says English, but GetHiiString stays with the language it took on its first
  // call.
  EXPECT_EQ(Take(GetHiiString(list, exitId, nullptr)), u"Quitter");

  CHAR16 buffer[32];
  // In bytes, not characters: 32 characters make 64 bytes.
  UINTN size = sizeof(buffer);
  // This reader takes the variable anew on each call, so it already sees "en-US".
  ASSERT_EQ(GetHiiStringPlatformLang(list, exitId, &size, buffer), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"Exit");
}

TEST_F(HiiStrings, LongPlatformLangIsCutTo39Characters) {
  // 46 characters, more than the cache can hold.
  SetPlatformLang("fr-FR-xxxxxxxx-yyyyyyyy-zzzzzzzz-wwwwwwww-vvvv");
  Take(GetHiiString(list, exitId, nullptr));
  // One byte of the cache is kept for the terminator, so the text must stop one short of its size.
  EXPECT_EQ(std::strlen(gHiiStrings.EngineLanguage.data()), kLanguageCacheBytes - 1);
}

TEST_F(HiiStrings, PlatformLangLookupFallsToEnglishAndReportsSizes) {
  // French comes first in this list, so getting "Save" for "de-DE" proves that the fallback is
  // English and not simply the list's first language.
  fwbuild::StringPackageBuilder strings({"fr-FR", "en-US"});
  const EFI_STRING_ID id = strings.Add(u"Save");
  strings.Set(id, "fr-FR", u"Enregistrer");
  const EFI_HII_HANDLE frenchFirst = PublishStrings(strings, kImageMarkerGuid);
  SetPlatformLang("de-DE");

  CHAR16 small[2];
  UINTN size = sizeof(small);
  EXPECT_EQ(GetHiiStringPlatformLang(frenchFirst, id, &size, small), EFI_BUFFER_TOO_SMALL);
  // Reported in bytes with the terminator: 5 characters of 2 bytes are 10, against the 4 that were
  // offered.
  EXPECT_EQ(size, sizeof(u"Save"));

  CHAR16 *grown = nullptr;
  // The size still holds the 10 from the failed call and is reset, so the allocating variant must
  // find it out for itself.
  size = 0;
  ASSERT_EQ(GetHiiStringAlloc(frenchFirst, id, &size, &grown), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(grown), u"Save");
  FreeAndClear(&grown);

  // A package list without strings has no language to match.
  EXPECT_EQ(GetHiiStringPlatformLang(nullptr, id, &size, small), EFI_NOT_FOUND);
}

// expected is the entry of supported that must be returned, spelled as it stands there, or nullptr
// when nothing matches.
struct MatchRow {
  const char *supported;
  // In order of preference; the order of the supported list matters only within one candidate.
  std::vector<const CHAR8 *> candidates;
  const char *expected;
};

class MatchLanguageTable : public EngineWorld, public ::testing::WithParamInterface<MatchRow> {};

TEST_P(MatchLanguageTable, PicksTheEntry) {
  const MatchRow &row = GetParam();
  CHAR8 *match = MatchLanguage(row.supported, row.candidates);
  if (row.expected == nullptr) {
    EXPECT_EQ(match, nullptr);
  } else {
    ASSERT_NE(match, nullptr);
    EXPECT_STREQ(match, row.expected);
  }
  // Also reached with a null match, which has nothing to free. A found entry is a pool copy owned
  // by the caller.
  FreeAndClear(&match);
}

// "zh-chs" has no entry of its own, so its part before the '-' is tried, and "zh" leads to
// "zh-cht"; the bare "chs" does not count. In the last row the empty entry between the two
// semicolons is stepped over and "fr" still finds "fr-FR".
INSTANTIATE_TEST_SUITE_P(
    Table, MatchLanguageTable,
    ::testing::Values(MatchRow{"en-US;fr-FR", {"fr-FR"}, "fr-FR"},
                      MatchRow{"en-US;fr-FR", {"en"}, "en-US"},                 // prefix of the entry
                      MatchRow{"en-US;en", {"en"}, "en-US"},                    // a whole match ends the scan
                      MatchRow{"en-GB;en;fr-FR", {"en-US"}, "en"},              // the later '-' match wins
                      MatchRow{"de-DE;en-GB", {"en-US"}, "en-GB"},
                      MatchRow{"zh-cht;chs", {"zh-chs"}, "zh-cht"},
                      MatchRow{"de-DE;fr-FR", {"it-IT", "fr-FR"}, "fr-FR"},     // first candidate with a match
                      MatchRow{"en-US;fr-FR", {"fr-FR", "en-US"}, "fr-FR"},
                      MatchRow{"de-DE;fr-FR", {"en-US", nullptr, "fr-FR"}, nullptr},  // NULL ends the list
                      MatchRow{"de-DE", {"x"}, nullptr},
                      MatchRow{"", {"en-US"}, nullptr},
                      MatchRow{"en-US;;fr-FR", {"fr"}, "fr-FR"}));

TEST_F(HiiStrings, SetForLanguageCreatesAnIdGetHiiStringReturns) {
  // Id 0 asks for a new string. The code is given in lower case, and the text must still end up
  // under the list's "fr-FR".
  const EFI_STRING_ID id = SetHiiStringForLanguage(list, 0, u"fr-fr", u"Nouveau");
  ASSERT_NE(id, kNoStringId);
  EXPECT_EQ(Take(GetHiiString(list, id, u"fr-FR")), u"Nouveau");
  // An existing id is updated in place and returned unchanged.
  EXPECT_EQ(SetHiiStringForLanguage(list, id, u"en-US", u"New"), id);
  EXPECT_EQ(Stored(id, "en-US"), u"New");

  EXPECT_EQ(SetHiiStringForLanguage(list, 0, u"it-IT", u"Nuovo"), kNoStringId);  // no such language
  EXPECT_EQ(SetHiiStringForLanguage(list, 0, u"en-US", nullptr), kNoStringId);
  EXPECT_EQ(SetHiiStringForLanguage(nullptr, 0, u"en-US", u"x"), kNoStringId);
}

class NineLanguages : public HiiStrings {
 protected:
  void SetUp() override {
    HiiStrings::SetUp();
    // Built without naming languages, so the builder's default set applies.
    fwbuild::StringPackageBuilder strings;
    titleId = strings.Add(u"Title");
    // Published under another GUID, so it stands beside the list of the base fixture.
    nine = PublishStrings(strings, kImageMarkerGuid);
    UseLanguages({"en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"});
  }

  // Like Stored, but for the nine-language list; the status tells a missing language from an empty
  // text.
  std::u16string In(EFI_STRING_ID id, const char *language, EFI_STATUS *status = nullptr) {
    std::u16string text;
    const EFI_STATUS s = hii->LookupString(nine, id, language, &text);
    if (status != nullptr) *status = s;
    return text;
  }

  EFI_HII_HANDLE nine = nullptr;
  EFI_STRING_ID titleId = 0;
};

TEST_F(NineLanguages, NewStringAllLanguagesWritesEveryLanguage) {
  const EFI_STRING_ID id = NewStringAllLanguages(nine, u"Boot menu");
  ASSERT_NE(id, kNoStringId);
  for (const char *language : fwbuild::kSetupLanguages) EXPECT_EQ(In(id, language), u"Boot menu") << language;
}

TEST_F(NineLanguages, RefusedLanguageMovesToANewId) {
  ScriptedHiiString scripted(bs(), hii->Handle(), hii->Strings());
  // Refuses SetString for French once. The English text already has an id by then, so a second id
  // is started and the remaining languages go there.
  scripted.failSetLanguage = "fr-FR";
  const EFI_STRING_ID id = NewStringAllLanguages(nine, u"Boot menu");
  ASSERT_NE(id, kNoStringId);
  for (const char *language : fwbuild::kSetupLanguages) {
    EFI_STATUS status;
    const std::u16string text = In(id, language, &status);
    if (std::strcmp(language, "en-US") == 0) {
      EXPECT_EQ(status, EFI_INVALID_LANGUAGE);  // the first language keeps the first id only
    } else {
      // French is included: the refusal is used up, and its text is found under the new id.
      EXPECT_EQ(text, u"Boot menu") << language;
    }
  }
  // The two ids follow each other, so the English text sits one below the returned id.
  EXPECT_EQ(In((EFI_STRING_ID)(id - 1), "en-US"), u"Boot menu");
}

TEST_F(NineLanguages, LanguagesThePackageListLacksArePassedOver) {
  // "it-IT" stands in the middle on purpose: "de-DE" after it is written only if the walk goes on.
  UseLanguages({"en-US", "fr-FR", "it-IT", "de-DE"});
  EFI_STRING_ID id = NewStringAllLanguages(nine, u"Boot menu");
  ASSERT_NE(id, kNoStringId);
  EXPECT_EQ(In(id, "fr-FR"), u"Boot menu");
  EXPECT_EQ(In(id, "de-DE"), u"Boot menu");  // it-IT did not end the walk

  // A firmware's own codes ("en" is no match for "en-US"): the first one the list carries makes
  // the id, and the platform language finds the text.
  SetPlatformLang("en");
  // The two short codes are not carried by the list, so "en-US" is the first that can create the
  // id and "fr-FR" is added to it.
  UseLanguages({"en", "fr", "en-US", "fr-FR"});
  id = NewStringAllLanguages(nine, u"UEFI QEMU DVD-ROM");
  ASSERT_NE(id, kNoStringId);
  EXPECT_EQ(In(id, "en-US"), u"UEFI QEMU DVD-ROM");
  EXPECT_EQ(In(id, "fr-FR"), u"UEFI QEMU DVD-ROM");
  EXPECT_EQ(Take(GetHiiString(nine, id, nullptr)), u"UEFI QEMU DVD-ROM");

  // None carried: the list's own first language holds it.
  UseLanguages({"en", "fr"});
  id = NewStringAllLanguages(nine, u"EFI Internal Shell");
  ASSERT_NE(id, kNoStringId);
  EXPECT_EQ(In(id, "en-US"), u"EFI Internal Shell");
  EXPECT_EQ(Take(GetHiiString(nine, id, nullptr)), u"EFI Internal Shell");

  // With an empty table not even the fallback to the list's first language applies, so no id is
  // made.
  UseLanguages({});
  EXPECT_EQ(NewStringAllLanguages(nine, u"x"), kNoStringId);
}

TEST_F(NineLanguages, SetHiiStringPrintfWritesEveryLanguageAndCuts) {
  ASSERT_EQ(SetHiiStringPrintf(nine, titleId, u"Fan %d: %s", 2, u"1200 RPM"), EFI_SUCCESS);
  for (const char *language : fwbuild::kSetupLanguages) EXPECT_EQ(In(titleId, language), u"Fan 2: 1200 RPM");

  const std::u16string longText(3000, u'x');
  // Text that is too long is cut and still counts as success: 3000 characters shrink to
  // kPrintfStringChars - 1, leaving room for the terminator.
  ASSERT_EQ(SetHiiStringPrintf(nine, titleId, u"%s", longText.c_str()), EFI_SUCCESS);
  EXPECT_EQ(In(titleId, "ko-KR").size(), kPrintfStringChars - 1);

  EXPECT_EQ(SetHiiStringPrintf(nullptr, titleId, u"x"), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace vexo::test
