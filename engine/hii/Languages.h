// Language codes (RFC 4646 ASCII texts) and the platform's language list.
#pragma once

#include <uefi/Hii.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// One language of "PlatformLangCodes", in list order.
struct PlatformLanguage {
  std::string Code;
  std::u16string WideCode;
  std::u16string Name;
  EFI_STRING_ID NameId = 0;
};

// The codes of a ';'-separated language list, in order; empty entries are skipped.
std::vector<std::string> SplitLanguageList(std::string_view List);

// Best entry of a ';'-separated supported list for the candidates, tried in order (a NULL
// candidate ends the list). A new pool copy of the entry, or nullptr when none matches.
CHAR8 *MatchLanguage(const CHAR8 *Supported, std::span<const CHAR8 *const> Candidates);

// The entry of Supported that equals Language or its longest '-'-cut prefix, ignoring case;
// empty when none does.
std::string GetBestLanguage(const CHAR8 *Supported, const CHAR8 *Language);

// The package list's languages as one ';'-separated text; empty when it has none.
std::string GetSupportedLanguages(EFI_HII_STRING_PROTOCOL *HiiString, EFI_HII_HANDLE PackageList);

}  // namespace vexo
