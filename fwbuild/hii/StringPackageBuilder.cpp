/*
 * Keeps one string table per language and one shared id counter, next_, which is copied into each
 * table's nextId so that all the encoded packages cover the same ids. An id without text in some
 * language becomes a skip there, which keeps later ids aligned.
 */
#include "fwbuild/hii/StringPackageBuilder.h"

#include <stdexcept>

namespace vexo::fwbuild {

StringPackageBuilder::StringPackageBuilder(std::vector<std::string> languages) : languages_(std::move(languages)) {
  if (languages_.empty()) throw std::invalid_argument("a string package needs a language");
  for (const std::string &lang : languages_) {
    hii::StringPackage p;
    p.language = lang;
    packages_.push_back(std::move(p));
  }
}

hii::StringPackage *StringPackageBuilder::Find(const std::string &language) {
  for (hii::StringPackage &p : packages_) {
    if (p.language == language) return &p;
  }
  return nullptr;
}

EFI_STRING_ID StringPackageBuilder::Add(const std::u16string &text) {
  const EFI_STRING_ID id = AddPrimary(text);
  for (hii::StringPackage &p : packages_) p.strings[id].text = text;
  return id;
}

EFI_STRING_ID StringPackageBuilder::AddPrimary(const std::u16string &text) {
  // The last id given out is 0xFFFE, because one more step would wrap the 16-bit counter to 0.
  if (next_ == 0xFFFF) throw std::length_error("string ids exhausted");
  const EFI_STRING_ID id = next_++;
  packages_.front().strings[id].text = text;
  for (hii::StringPackage &p : packages_) p.nextId = next_;
  return id;
}

bool StringPackageBuilder::Set(EFI_STRING_ID id, const std::string &language, const std::u16string &text) {
  hii::StringPackage *p = Find(language);
  if (p == nullptr || id == 0) return false;
  p->strings[id].text = text;
  // An id beyond the counter reserves the gap as well: with next_ at 3, setting id 7 moves next_
  // to 8.
  if (id >= next_) ReserveThrough(id);
  return true;
}

void StringPackageBuilder::ReserveThrough(EFI_STRING_ID id) {
  if (id >= next_) next_ = (EFI_STRING_ID)(id + 1);
  for (hii::StringPackage &p : packages_) p.nextId = next_;
}

std::vector<std::vector<UINT8>> StringPackageBuilder::Packages() const {
  std::vector<std::vector<UINT8>> out;
  for (const hii::StringPackage &p : packages_) out.push_back(hii::EncodeStringPackage(p));
  return out;
}

}  // namespace vexo::fwbuild
