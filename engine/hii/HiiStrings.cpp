#include "engine/hii/HiiStrings.h"

#include <cstring>

#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

constexpr CHAR8 kEnglish[] = "en-US";
constexpr CHAR8 kDefaultLanguageCode[] = "DEFAULT_LANGUAGE_CODE";
constexpr UINTN kLanguageListBytes = 4096;

// The engine's own package list by its stand-in handle.
EFI_HII_HANDLE Resolve(EFI_HII_HANDLE packageList) {
  return packageList == kOwnPackageList ? (EFI_HII_HANDLE)gStartup.OwnHiiHandle : packageList;
}

// TRUE when a call names the engine's own package list and the driver has none (its image carried
// no package list): such a call ends here, never reaching the HII database with the stand-in
// handle, which a firmware's database may take for one of its own records.
bool MissingOwnList(EFI_HII_HANDLE packageList) {
  return packageList == kOwnPackageList && gStartup.OwnHiiHandle == nullptr;
}

// Copies "PlatformLang" into Cache (cut to its size); false when the variable is missing.
bool ReadPlatformLanguage(std::array<CHAR8, kLanguageCacheBytes> &cache) {
  UINTN size = 0;
  auto *value = static_cast<CHAR8 *>(
      ReadVariableAlloc(u"PlatformLang", &EFI_GLOBAL_VARIABLE, nullptr, &size));
  if (value == nullptr) return false;
  cache.fill(0);
  std::strncpy(cache.data(), value, cache.size() - 1);
  FreeAndClear(&value);
  return true;
}

EFI_HII_STRING_PROTOCOL *LibraryHiiString() {
  if (gHiiStrings.LibraryHiiString == nullptr && gBS != nullptr) {
    VOID *interface = nullptr;
    if (!EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_HII_STRING_PROTOCOL_GUID), nullptr, &interface))) {
      gHiiStrings.LibraryHiiString = static_cast<EFI_HII_STRING_PROTOCOL *>(interface);
    }
  }
  return gHiiStrings.LibraryHiiString;
}

// GetString in the best language for the candidates, then, when that language has no
// string, in each language of the package list in order.
EFI_STATUS GetStringByCandidates(EFI_HII_HANDLE packageList, EFI_STRING_ID id, std::span<const CHAR8 *const> candidates,
                                 UINTN *size, CHAR16 *buffer) {
  EFI_HII_STRING_PROTOCOL *hii = LibraryHiiString();
  if (hii == nullptr || MissingOwnList(packageList)) return EFI_NOT_FOUND;
  packageList = Resolve(packageList);
  const std::string supported = GetSupportedLanguages(hii, packageList);
  if (supported.empty()) return EFI_NOT_FOUND;
  std::vector<const CHAR8 *> list(candidates.begin(), candidates.end());
  list.push_back(supported.c_str());
  CHAR8 *best = MatchLanguage(supported.c_str(), list);
  if (best == nullptr) return EFI_NOT_FOUND;
  EFI_STATUS status = hii->GetString(hii, best, packageList, id, buffer, size, nullptr);
  FreeAndClear(&best);
  if (status != EFI_INVALID_LANGUAGE) return status;
  for (const std::string &language : SplitLanguageList(supported)) {
    status = hii->GetString(hii, language.c_str(), packageList, id, buffer, size, nullptr);
    if (status != EFI_INVALID_LANGUAGE) return status;
  }
  return status;
}

// GetString straight through the HII String protocol, for the fall-back languages.
EFI_STATUS GetStringDirect(const CHAR8 *language, EFI_HII_HANDLE packageList, EFI_STRING_ID id, UINTN *size,
                           CHAR16 *buffer) {
  EFI_HII_STRING_PROTOCOL *hii = gStartup.HiiString;
  return hii->GetString(hii, language, packageList, id, buffer, size, nullptr);
}

// The package list's languages (";"-separated, zero-ended), read into 4,096 bytes and grown
// once to the reported size; empty when the list has none or cannot be read.
std::vector<CHAR8> ReadListLanguages(EFI_HII_HANDLE packageList) {
  EFI_HII_STRING_PROTOCOL *hii = gStartup.HiiString;
  std::vector<CHAR8> languages(kLanguageListBytes, 0);
  UINTN size = languages.size();
  EFI_STATUS status = hii->GetLanguages(hii, packageList, languages.data(), &size);
  if (status == EFI_BUFFER_TOO_SMALL) {
    languages.assign(size + 1, 0);
    status = hii->GetLanguages(hii, packageList, languages.data(), &size);
  }
  if (EFI_ERROR(status)) return {};
  languages.back() = 0;
  if (languages[0] == 0) return {};
  return languages;
}

// The engine's languages that the package list carries (a best match exists), in list order.
// When it carries none of them, its own first language: a firmware's platform codes and a
// driver's package list may share no code ("en" against "en-US"), and the string is still made.
std::vector<std::u16string> LanguagesToWrite(EFI_HII_HANDLE packageList) {
  std::vector<std::u16string> codes;
  if (EFI_ERROR(LocateHiiProtocols()) || MissingOwnList(packageList)) return codes;
  const std::vector<CHAR8> carried = ReadListLanguages(Resolve(packageList));
  if (carried.empty()) return codes;
  for (const PlatformLanguage &language : gHiiStrings.Languages) {
    if (!GetBestLanguage(carried.data(), language.Code.c_str()).empty()) codes.push_back(language.WideCode);
  }
  if (codes.empty() && !gHiiStrings.Languages.empty()) {
    const std::vector<std::string> own = SplitLanguageList(carried.data());
    if (!own.empty()) codes.emplace_back(own[0].begin(), own[0].end());
  }
  return codes;
}

}  // namespace

HiiStringState gHiiStrings;

VOID ResetHiiStringState() { gHiiStrings = {}; }

EFI_STATUS GetHiiStringPlatformLang(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, UINTN *Size, CHAR16 *Buffer) {
  if (!ReadPlatformLanguage(gHiiStrings.LibraryLanguage)) {
    gHiiStrings.LibraryLanguage.fill(0);
    std::memcpy(gHiiStrings.LibraryLanguage.data(), kEnglish, sizeof(kEnglish));
  }
  const CHAR8 *candidates[] = {gHiiStrings.LibraryLanguage.data(), kEnglish, kEnglish};
  return GetStringByCandidates(PackageList, Id, candidates, Size, Buffer);
}

EFI_STATUS GetHiiStringForLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR8 *Preferred,
                                   UINTN *Size, CHAR16 *Buffer) {
  if (gHiiStrings.LibraryLanguage[0] == 0 && !ReadPlatformLanguage(gHiiStrings.LibraryLanguage)) {
    std::memcpy(gHiiStrings.LibraryLanguage.data(), kEnglish, sizeof(kEnglish));
  }
  const CHAR8 *candidates[] = {Preferred ? Preferred : kEnglish, gHiiStrings.LibraryLanguage.data(), kEnglish,
                               kEnglish};
  return GetStringByCandidates(PackageList, Id, candidates, Size, Buffer);
}

EFI_STATUS GetHiiStringAlloc(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, UINTN *Size, CHAR16 **Buffer) {
  if (Size == nullptr || Buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (*Buffer == nullptr) *Size = 0;
  EFI_STATUS status = GetHiiStringPlatformLang(PackageList, Id, Size, *Buffer);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  FreeAndClear(Buffer);
  *Buffer = static_cast<CHAR16 *>(AllocateZeroPool(*Size));
  if (*Buffer == nullptr) return EFI_OUT_OF_RESOURCES;
  return GetHiiStringPlatformLang(PackageList, Id, Size, *Buffer);
}

CHAR16 *GetHiiString(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Language) {
  if (EFI_ERROR(LocateHiiProtocols()) || MissingOwnList(PackageList)) return nullptr;
  const EFI_HII_HANDLE packageList = Resolve(PackageList);

  std::array<CHAR8, kLanguageCacheBytes> language{};
  if (Language != nullptr) {
    Utf16ToAscii(language.data(), language.size(), Language);
  } else if (gHiiStrings.EngineLanguage[0] != 0) {
    language = gHiiStrings.EngineLanguage;
  } else {
    if (!ReadPlatformLanguage(gHiiStrings.EngineLanguage)) return nullptr;
    language = gHiiStrings.EngineLanguage;
  }

  CHAR16 *probe = nullptr;
  UINTN size = 0;
  const CHAR8 *tried = language.data();
  EFI_STATUS status = GetHiiStringForLanguage(packageList, Id, tried, &size, nullptr);
  if (status == EFI_INVALID_PARAMETER) {
    probe = static_cast<CHAR16 *>(AllocateZeroPool(sizeof(CHAR16)));
    size = probe ? sizeof(CHAR16) : 0;
    status = GetHiiStringForLanguage(packageList, Id, tried, &size, probe);
  }
  if (status == EFI_SUCCESS && probe != nullptr) return probe;  // the string is empty

  if (status != EFI_BUFFER_TOO_SMALL) {
    size = probe ? sizeof(CHAR16) : 0;
    tried = kDefaultLanguageCode;
    status = GetStringDirect(tried, packageList, Id, &size, probe);
    if (status != EFI_BUFFER_TOO_SMALL) {
      if (std::strcmp(language.data(), kEnglish) == 0) return probe;
      size = probe ? sizeof(CHAR16) : 0;
      tried = kEnglish;
      status = GetStringDirect(tried, packageList, Id, &size, probe);
      if (status != EFI_BUFFER_TOO_SMALL) return probe;
    }
  }
  FreeAndClear(&probe);

  // The fetch may land on another language than the probe did: grow once more if needed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto *text = static_cast<CHAR16 *>(AllocateZeroPool(size));
    if (text == nullptr) return nullptr;
    status = GetHiiStringForLanguage(packageList, Id, tried, &size, text);
    if (!EFI_ERROR(status)) return text;
    FreeAndClear(&text);
    if (status != EFI_BUFFER_TOO_SMALL) break;
  }
  return nullptr;
}

EFI_STRING_ID SetHiiStringForLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Language,
                                      const CHAR16 *Text) {
  if (EFI_ERROR(LocateHiiProtocols()) || Text == nullptr || Language == nullptr || MissingOwnList(PackageList)) {
    return kNoStringId;
  }
  PackageList = Resolve(PackageList);
  EFI_HII_STRING_PROTOCOL *hii = gStartup.HiiString;
  const std::vector<CHAR8> languages = ReadListLanguages(PackageList);
  if (languages.empty()) return kNoStringId;

  CHAR8 wanted[kLanguageCacheBytes];
  Utf16ToAscii(wanted, sizeof(wanted), Language);
  const std::string best = GetBestLanguage(languages.data(), wanted);
  if (best.empty()) return kNoStringId;

  EFI_STATUS status;
  if (Id != 0) {
    status = hii->SetString(hii, PackageList, Id, best.c_str(), const_cast<CHAR16 *>(Text), nullptr);
  } else {
    status = hii->NewString(hii, PackageList, &Id, best.c_str(), nullptr, const_cast<CHAR16 *>(Text), nullptr);
  }
  return EFI_ERROR(status) ? kNoStringId : Id;
}

EFI_STRING_ID NewStringAllLanguages(EFI_HII_HANDLE PackageList, const CHAR16 *Text) {
  // Languages the package list does not carry are passed over: they have nothing to hold the
  // text, and refusing the whole string (or the languages after them) for that would blank it.
  const std::vector<std::u16string> languages = LanguagesToWrite(PackageList);
  if (languages.empty()) return kNoStringId;
  const EFI_STRING_ID first = SetHiiStringForLanguage(PackageList, 0, languages[0].c_str(), Text);
  if (first == kNoStringId) return kNoStringId;

  // A language that refuses the id gets a new one, and the pass starts again from the second
  // language under it; each pass moves to a new id, so there are at most as many as languages.
  EFI_STRING_ID id = first;
  for (UINTN pass = 0; pass < languages.size(); ++pass) {
    bool restarted = false;
    for (UINTN i = 1; i < languages.size(); ++i) {
      const CHAR16 *code = languages[i].c_str();
      if (SetHiiStringForLanguage(PackageList, id, code, Text) != kNoStringId) continue;
      const EFI_STRING_ID fresh = SetHiiStringForLanguage(PackageList, 0, code, Text);
      if (fresh == kNoStringId) return first;
      id = fresh;
      restarted = true;
      break;
    }
    if (!restarted) break;
  }
  return id;
}

EFI_STATUS SetHiiStringPrintfV(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Format,
                               std::span<const FormatArg> Args) {
  EFI_STATUS status = LocateHiiProtocols();
  if (EFI_ERROR(status)) return status;
  if (MissingOwnList(PackageList)) return EFI_NOT_FOUND;
  PackageList = Resolve(PackageList);
  EFI_HII_STRING_PROTOCOL *hii = gStartup.HiiString;

  std::vector<CHAR16> text(kPrintfStringChars, 0);
  if (FormatWideTextV(text.data(), text.size(), Format, Args) == kFormatError) return EFI_INVALID_PARAMETER;

  UINTN size = 0;
  CHAR8 probe = 0;
  status = hii->GetLanguages(hii, PackageList, &probe, &size);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  std::vector<CHAR8> languages(size + 1, 0);
  if (EFI_ERROR(hii->GetLanguages(hii, PackageList, languages.data(), &size))) return EFI_SUCCESS;
  languages.back() = 0;

  for (const std::string &language : SplitLanguageList(languages.data())) {
    if (EFI_ERROR(hii->SetString(hii, PackageList, Id, language.c_str(), text.data(), nullptr))) break;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo
