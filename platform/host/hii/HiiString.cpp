// HII String protocol over the string packages of each package list, each read into its table
// on first use.
#include <cstring>
#include <strings.h>

#include "lib/Utf16.h"
#include "hii/HiiHost.h"

namespace vexo::host {
namespace {

// The primary language of a package: its Language text up to the first ';'.
std::string Primary(const hii::StringPackage &p) { return p.language.substr(0, p.language.find(';')); }

// Language codes match without regard to case, so "en-us" finds "en-US", but the whole code must
// match: "en" does not.
bool SameLanguage(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

// Returns the first package whose primary language matches, with its table read. A caller that
// changes the table asks for the owner too, so that it can mark that package dirty.
hii::StringPackage *FindLanguage(HiiHost::PackageList &list, const char *language, HiiHost::Package **owner) {
  for (HiiHost::Package &p : list.packages) {
    if (p.strings && SameLanguage(Primary(*p.strings), language)) {
      if (owner) *owner = &p;
      return &HiiHost::StringTable(p);
    }
  }
  return nullptr;
}

// Ids are shared by all languages of a list, so the highest nextId counts: packages at 5 and 9
// give 9. A list without string packages starts at 1, as id 0 is not valid.
EFI_STRING_ID NextFreeId(const HiiHost::PackageList &list) {
  EFI_STRING_ID next = 1;
  for (const HiiHost::Package &p : list.packages) {
    if (p.strings && p.strings->nextId > next) next = p.strings->nextId;
  }
  return next;
}

}  // namespace

// Tells two failures apart: EFI_INVALID_LANGUAGE when the id has text in some other language, and
// EFI_NOT_FOUND when no package of the list has it.
EFI_STATUS HiiHost::LookupString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char *language,
                                 std::u16string *text) {
  PackageList *list = FindList(handle);
  if (list == nullptr || id == 0) return EFI_NOT_FOUND;
  if (hii::StringPackage *p = FindLanguage(*list, language, nullptr)) {
    if (const hii::StringEntry *e = p->Find(id)) {
      *text = e->text;
      return EFI_SUCCESS;
    }
  }
  for (Package &p : list->packages) {
    if (p.strings && StringTable(p).Find(id)) return EFI_INVALID_LANGUAGE;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI HiiHost::GetString(CONST EFI_HII_STRING_PROTOCOL *This, CONST CHAR8 *Language,
                                     EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, EFI_STRING String,
                                     UINTN *StringSize, EFI_FONT_INFO **StringFontInfo) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Language == nullptr || StringSize == nullptr) return EFI_INVALID_PARAMETER;
  // A null buffer is allowed only with size 0, which is how a caller asks for the size it needs.
  if (String == nullptr && *StringSize != 0) return EFI_INVALID_PARAMETER;
  if (self->FindList(PackageList) == nullptr) return EFI_NOT_FOUND;
  std::u16string text;
  EFI_STATUS status = self->LookupString(PackageList, StringId, Language, &text);
  if (EFI_ERROR(status)) return status;
  // The size is in bytes and includes the terminator: a text of 2 characters needs 6.
  const UINTN needed = (text.size() + 1) * sizeof(CHAR16);
  if (*StringSize < needed) {
    *StringSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(String, text.c_str(), needed);
  *StringSize = needed;
  if (StringFontInfo != nullptr) {
    *StringFontInfo = nullptr;
    HiiHost::PackageList *list = self->FindList(PackageList);
    const hii::StringPackage *p = FindLanguage(*list, Language, nullptr);
    const hii::StringEntry *e = p ? p->Find(StringId) : nullptr;
    // *StringFontInfo stays null when the string names no font or the package does not define it.
    const hii::StringFont *font = e && e->hasFont ? p->FindFont(e->fontId) : nullptr;
    if (font != nullptr) {
      // The record ends in the font name, so its size depends on the name. Style takes bytes 0 to
      // 3, size bytes 4 and 5, and the name starts at 6: four characters and a terminator make 6 +
      // 10 = 16 bytes.
      std::vector<UINT8> info(offsetof(EFI_FONT_INFO, FontName) + (font->name.size() + 1) * 2);
      std::memcpy(info.data(), &font->style, 4);
      std::memcpy(info.data() + 4, &font->size, 2);
      std::memcpy(info.data() + 6, font->name.c_str(), (font->name.size() + 1) * 2);
      VOID *copy = nullptr;
      // When this allocation fails the call still succeeds, with a null font, because the text has
      // already been delivered.
      if (!EFI_ERROR(self->PoolCopy(info.data(), info.size(), &copy))) *StringFontInfo = (EFI_FONT_INFO *)copy;
    }
  }
  return EFI_SUCCESS;
}

// A new id for the whole list: the text goes into the package of Language (created when the
// list has none, with LanguageName as its name), the other languages keep the id free.
EFI_STATUS EFIAPI HiiHost::NewString(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                     EFI_STRING_ID *StringId, CONST CHAR8 *Language, CONST CHAR16 *LanguageName,
                                     CONST EFI_STRING String, CONST EFI_FONT_INFO *StringFontInfo) {
  HiiHost *self = Owner(This);
  if (self == nullptr || StringId == nullptr || Language == nullptr || String == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  // Taken before a package is created, so it reflects the languages the list already had.
  const EFI_STRING_ID id = NextFreeId(*list);
  if (id == 0xFFFF) return EFI_OUT_OF_RESOURCES;
  Package *owner = nullptr;
  hii::StringPackage *target = FindLanguage(*list, Language, &owner);
  bool created = false;
  if (target == nullptr) {
    Package p;
    p.type = EFI_HII_PACKAGE_STRINGS;
    hii::StringPackage sp;
    sp.language = Language;
    if (LanguageName != nullptr) {
      // The language's name becomes a string of the new package.
      sp.strings[id].text = std::u16string(LanguageName, StrLen16(LanguageName));
      sp.languageName = id;
    }
    p.strings = std::move(sp);
    // The table is built here and there are no raw bytes to read it from, so it counts as read
    // already.
    p.stringsRead = true;
    p.dirty = true;
    list->packages.push_back(std::move(p));
    // Taken after push_back, because the package was moved into the list and the local one no
    // longer holds the strings.
    owner = &list->packages.back();
    target = &*owner->strings;
    created = true;
  }
  // A new package with a language name uses two ids. If the next free id is 7, the name gets 7,
  // the text gets 8 and nextId becomes 9; without a name the text gets 7.
  const EFI_STRING_ID newId = target->languageName == id && created && LanguageName ? (EFI_STRING_ID)(id + 1) : id;
  if (newId == 0xFFFF) return EFI_OUT_OF_RESOURCES;
  target->strings[newId].text = std::u16string(String, StrLen16(String));
  // Raising nextId in every language keeps the id from being given out again. Looking it up in
  // another language then yields EFI_INVALID_LANGUAGE until SetString adds a text there.
  for (Package &p : list->packages) {
    if (p.strings) {
      StringTable(p).nextId = (EFI_STRING_ID)(newId + 1);
      p.dirty = true;
    }
  }
  *StringId = newId;
  // Only a new language package is announced; adding a string to an existing one sends no
  // notification from here.
  if (created) {
    self->PackageBytes(*owner);
    self->Notify(EFI_HII_PACKAGE_STRINGS, nullptr, *owner, PackageList, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::SetString(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                     EFI_STRING_ID StringId, CONST CHAR8 *Language, CONST EFI_STRING String,
                                     CONST EFI_FONT_INFO *StringFontInfo) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Language == nullptr || String == nullptr) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  Package *owner = nullptr;
  hii::StringPackage *target = FindLanguage(*list, Language, &owner);
  // The test is against nextId, not against existing text, so an id that NewString reserved
  // through another language can be given its translation here.
  if (target == nullptr || StringId == 0 || StringId >= target->nextId) return EFI_NOT_FOUND;
  // Only the text is replaced; the entry's font fields are left as they were.
  target->strings[StringId].text = std::u16string(String, StrLen16(String));
  owner->dirty = true;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::GetLanguages(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                        CHAR8 *Languages, UINTN *LanguagesSize) {
  HiiHost *self = Owner(This);
  if (self == nullptr || LanguagesSize == nullptr) return EFI_INVALID_PARAMETER;
  if (Languages == nullptr && *LanguagesSize != 0) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  std::string all;
  for (const Package &p : list->packages) {
    if (!p.strings) continue;
    // The separator goes in front of each language but the first, so there is none at the end.
    if (!all.empty()) all += ';';
    all += Primary(*p.strings);
  }
  // Two languages such as "en-US;fr-FR" need 11 + 1 = 12 bytes. A list without string packages
  // gives an empty text and needs 1.
  const UINTN needed = all.size() + 1;
  if (*LanguagesSize < needed) {
    *LanguagesSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Languages, all.c_str(), needed);
  *LanguagesSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::GetSecondaryLanguages(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                                 CONST CHAR8 *PrimaryLanguage, CHAR8 *SecondaryLanguages,
                                                 UINTN *SecondaryLanguagesSize) {
  HiiHost *self = Owner(This);
  if (self == nullptr || PrimaryLanguage == nullptr || SecondaryLanguagesSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (SecondaryLanguages == nullptr && *SecondaryLanguagesSize != 0) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  hii::StringPackage *p = FindLanguage(*list, PrimaryLanguage, nullptr);
  // The list exists but has no package with this primary language, which is reported differently
  // from an unknown list.
  if (p == nullptr) return EFI_INVALID_LANGUAGE;
  const auto semi = p->language.find(';');
  // Everything after the first ';' is secondary: "en;fr;de" gives "fr;de" and needs 6 bytes.
  // Without a ';' the result is an empty text, returned as success with size 1.
  const std::string rest = semi == std::string::npos ? std::string() : p->language.substr(semi + 1);
  const UINTN needed = rest.size() + 1;
  if (*SecondaryLanguagesSize < needed) {
    *SecondaryLanguagesSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(SecondaryLanguages, rest.c_str(), needed);
  *SecondaryLanguagesSize = needed;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
