/*
 * Splits ';'-separated lists of language codes and picks an entry by one of two rules. Both
 * matchers work on the pairs from SplitList, which point into the caller's text, so that text must
 * stay alive and unchanged while they are in use. MatchLanguage compares with case, takes several
 * candidates and accepts partial matches; GetBestLanguage ignores case and shortens a single code
 * step by step. GetSupportedLanguages fetches such a list from the HII database.
 */
#include "engine/hii/Languages.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/Strings.h"

namespace vexo {
namespace {

bool AtEnd(CHAR8 c) { return c == 0 || c == ';'; }

CHAR8 LowerAscii(CHAR8 c) { return (c >= 'A' && c <= 'Z') ? (CHAR8)(c - 'A' + 'a') : c; }

// The entries of a ';'-separated list as (start, length) pairs.
std::vector<std::pair<const CHAR8 *, UINTN>> SplitList(const CHAR8 *list) {
  std::vector<std::pair<const CHAR8 *, UINTN>> entries;
  if (list == nullptr) return entries;
  const CHAR8 *start = list;
  for (const CHAR8 *p = list;; ++p) {
    if (AtEnd(*p)) {
      // Nothing between two separators means p equals start, so "en-US;;fr" gives only the pairs
      // of length 5 and 2.
      if (p > start) entries.emplace_back(start, (UINTN)(p - start));
      if (*p == 0) break;
      start = p + 1;
    }
  }
  return entries;
}

}  // namespace

std::vector<std::string> SplitLanguageList(std::string_view List) {
  std::vector<std::string> codes;
  if (const auto end = List.find('\0'); end != std::string_view::npos) List = List.substr(0, end);
  // A view need not end in a NUL, but SplitList scans until it meets one, hence the terminated
  // copy.
  const std::string list(List);
  for (const auto &[start, length] : SplitList(list.c_str())) codes.emplace_back(start, length);
  return codes;
}

CHAR8 *MatchLanguage(const CHAR8 *Supported, std::span<const CHAR8 *const> Candidates) {
  const auto entries = SplitList(Supported);
  for (const CHAR8 *candidate : Candidates) {
    if (candidate == nullptr) break;
    const std::pair<const CHAR8 *, UINTN> *found = nullptr;
    for (const auto &entry : entries) {
      const CHAR8 *e = entry.first;
      UINTN i = 0;
      bool dashMatched = false;
      // Counts the equal leading characters. Candidate "en" ends after 2 and takes "en-US" at
      // once. "en-GB" against "en-US" stops after "en-", which is a partial match because the dash
      // was equal. Partial matches do not stop the scan, so a later one replaces an earlier one
      // and a full match beats both.
      while (!AtEnd(candidate[i]) && i < entry.second && candidate[i] == e[i]) {
        dashMatched |= candidate[i] == '-';
        ++i;
      }
      if (i == 0) continue;
      if (AtEnd(candidate[i])) {  // the whole candidate: the entry itself or a longer code
        found = &entry;
        break;
      }
      if (dashMatched || (candidate[i] == '-' && i == entry.second)) found = &entry;
    }
    if (found != nullptr) {
      // The extra zeroed byte ends the copy. A failed allocation also returns nullptr, so the
      // caller sees the same result as for no match.
      auto *copy = static_cast<CHAR8 *>(AllocateZeroPool(found->second + 1));
      if (copy != nullptr) std::memcpy(copy, found->first, found->second);
      return copy;
    }
  }
  return nullptr;
}

std::string GetBestLanguage(const CHAR8 *Supported, const CHAR8 *Language) {
  if (Language == nullptr) return {};
  const auto entries = SplitList(Supported);
  std::string wanted(Language, std::strlen(Language));
  while (!wanted.empty()) {
    for (const auto &entry : entries) {
      // Equal length is required, so "en" does not pick "en-US" here, unlike in MatchLanguage.
      if (entry.second != wanted.size()) continue;
      UINTN i = 0;
      while (i < entry.second && LowerAscii(entry.first[i]) == LowerAscii(wanted[i])) ++i;
      if (i == entry.second) return std::string(entry.first, entry.second);
    }
    // "zh-Hant-TW" is tried whole, then as "zh-Hant", then as "zh". With no dash left the text
    // becomes empty and the loop ends.
    const size_t dash = wanted.rfind('-');
    wanted.resize(dash == std::string::npos ? 0 : dash);
  }
  return {};
}

std::string GetSupportedLanguages(EFI_HII_STRING_PROTOCOL *HiiString, EFI_HII_HANDLE PackageList) {
  if (HiiString == nullptr) return {};
  UINTN size = 0;
  CHAR8 probe = 0;
  // Called with size 0 to learn the needed size; any status but EFI_BUFFER_TOO_SMALL counts as
  // having no languages.
  EFI_STATUS status = HiiString->GetLanguages(HiiString, PackageList, &probe, &size);
  if (status != EFI_BUFFER_TOO_SMALL || size == 0) return {};
  std::vector<CHAR8> buffer(size + 1, 0);
  if (EFI_ERROR(HiiString->GetLanguages(HiiString, PackageList, buffer.data(), &size))) return {};
  buffer.back() = 0;
  return std::string(buffer.data());
}

}  // namespace vexo
