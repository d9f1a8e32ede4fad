// Builds the string packages of a package list: one package per language, string ids shared
// by all languages, ids given out in order from 1.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fwbuild/hii/StringPackage.h"

namespace vexo::fwbuild {

// The nine languages of the system's own string packages, in this order.
inline constexpr std::array<const char *, 9> kSetupLanguages = {
    "en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"};

class StringPackageBuilder {
 public:
  explicit StringPackageBuilder(std::vector<std::string> languages = {kSetupLanguages.begin(), kSetupLanguages.end()});

  // A new id holding text in every language.
  EFI_STRING_ID Add(const std::u16string &text);
  // A new id holding text in the first language only (the other languages fall back).
  EFI_STRING_ID AddPrimary(const std::u16string &text);
  // Sets (or overrides) the text of an id in one language; false for an unknown language.
  bool Set(EFI_STRING_ID id, const std::string &language, const std::u16string &text);
  // Reserves ids up to and including id so that the next Add returns id + 1.
  void ReserveThrough(EFI_STRING_ID id);

  EFI_STRING_ID NextId() const { return next_; }
  const std::vector<std::string> &Languages() const { return languages_; }
  // One encoded package per language, in language order.
  std::vector<std::vector<UINT8>> Packages() const;

 private:
  hii::StringPackage *Find(const std::string &language);

  std::vector<std::string> languages_;
  std::vector<hii::StringPackage> packages_;
  EFI_STRING_ID next_ = 1;
};

}  // namespace vexo::fwbuild
