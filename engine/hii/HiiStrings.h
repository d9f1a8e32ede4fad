// Reading and writing HII strings in the platform language, in one language or in all.
#pragma once

#include <uefi/Hii.h>

#include <array>
#include <vector>

#include "engine/format/WideFormat.h"
#include "engine/hii/Languages.h"

namespace vexo {

// Stands for the driver's own package list in GetHiiString.
inline const EFI_HII_HANDLE kOwnPackageList = (EFI_HII_HANDLE)~(UINTN)0;
inline constexpr EFI_STRING_ID kNoStringId = 0xFFFF;
inline constexpr UINTN kLanguageCacheBytes = 40;
inline constexpr UINTN kPrintfStringChars = 1024;

struct HiiStringState {
  // The platform language for GetHiiString: filled once from "PlatformLang", never refreshed.
  std::array<CHAR8, kLanguageCacheBytes> EngineLanguage{};
  // The platform language of the library lookups; "en-US" when the variable is missing.
  std::array<CHAR8, kLanguageCacheBytes> LibraryLanguage{};
  EFI_HII_STRING_PROTOCOL *LibraryHiiString = nullptr;
  EFI_FORM_BROWSER2_PROTOCOL *FormBrowser = nullptr;
  EFI_HII_CONFIG_ROUTING_PROTOCOL *BrowserConfigRouting = nullptr;
  // The engine's language list, in "PlatformLangCodes" order.
  std::vector<PlatformLanguage> Languages;
};
extern HiiStringState gHiiStrings;
VOID ResetHiiStringState();

// A new string in Language (UTF-16, or NULL for the platform language) with the fall-backs
// to "DEFAULT_LANGUAGE_CODE" and "en-US"; an empty string or nullptr when none is found.
CHAR16 *GetHiiString(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Language);

// Into a caller buffer that is grown when too small; the caller owns *Buffer.
EFI_STATUS GetHiiStringAlloc(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, UINTN *Size, CHAR16 **Buffer);
EFI_STATUS GetHiiStringPlatformLang(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, UINTN *Size, CHAR16 *Buffer);
EFI_STATUS GetHiiStringForLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR8 *Preferred,
                                   UINTN *Size, CHAR16 *Buffer);

// Writes Text under Id (0 creates a new id) in the best match of Language; the id, or 0xFFFF.
EFI_STRING_ID SetHiiStringForLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Language,
                                      const CHAR16 *Text);

// A new id carrying Text in every language of the engine's language list, or 0xFFFF.
EFI_STRING_ID NewStringAllLanguages(EFI_HII_HANDLE PackageList, const CHAR16 *Text);

// Formats the text (cut at 1,023 characters) and sets it under Id in every language of the
// package list.
EFI_STATUS SetHiiStringPrintfV(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Format,
                               std::span<const FormatArg> Args);
template <class... Args>
EFI_STATUS SetHiiStringPrintf(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Format,
                              const Args &...args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return SetHiiStringPrintfV(PackageList, Id, Format, list);
}

}  // namespace vexo
