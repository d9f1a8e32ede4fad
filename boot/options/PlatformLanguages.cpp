/*
 * Builds the engine's language list from the platform's UEFI variables, then names each language
 * from the engine's own string package. The variable text is cut at its first NUL and split at
 * semicolons, and the codes become list entries in the same order. Naming runs as a second pass
 * over the finished list.
 */
#include "boot/options/PlatformLanguages.h"

#include <uefi/GlobalVariable.h>

#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"

namespace vexo {
namespace {

constexpr EFI_STRING_ID kLanguageNameId = 1;

std::string ReadAsciiVariable(const CHAR16 *Name) {
  UINTN size = 0;
  CHAR8 *data = static_cast<CHAR8 *>(ReadVariableAlloc(Name, &EFI_GLOBAL_VARIABLE, nullptr, &size));
  if (data == nullptr) return {};
  std::string text(data, size);
  FreeAndClear(&data);
  // The variable's data may include its terminator; without this cut the NUL would become part of
  // the last code.
  if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

std::vector<std::string> SplitLanguageCodes(const std::string &Codes) {
  std::vector<std::string> codes(1);
  for (UINTN i = 0; i < Codes.size(); ++i) {
    if (Codes[i] != ';') {
      codes.back().push_back(Codes[i]);
    } else if (i > 0 && Codes[i - 1] != ';') {
      // A ';' opens a new code only after another character, so "en;;fr" gives "en" and "fr",
      // while "en;" gives "en" and an empty code.
      codes.emplace_back();
    }
  }
  return codes;
}

VOID InitPlatformLanguages() {
  std::vector<std::string> codes;
  std::string list = ReadAsciiVariable(u"PlatformLangCodes");
  if (!list.empty()) {
    codes = SplitLanguageCodes(list);
  } else if (std::string current = ReadAsciiVariable(u"PlatformLang"); !current.empty()) {
    codes.push_back(current);
  } else {
    codes.push_back("en-US");
  }

  auto &languages = gHiiStrings.Languages;
  languages.clear();
  for (const std::string &code : codes) {
    PlatformLanguage language;
    language.Code = code;
    language.WideCode.assign(code.begin(), code.end());
    languages.push_back(std::move(language));
  }
  // Names are read once every code is listed: the new ids are made in all the languages.
  for (PlatformLanguage &language : languages) {
    CHAR16 *name = GetHiiString(kOwnPackageList, kLanguageNameId, language.WideCode.c_str());
    // A language without this string keeps an empty name, and its new id is then made from that
    // empty text.
    if (name != nullptr) language.Name = name;
    FreeAndClear(&name);
    language.NameId = NewStringAllLanguages(kOwnPackageList, language.Name.c_str());
  }
}

}  // namespace vexo
