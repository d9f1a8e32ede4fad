// String packages as data: decoding the string blocks of a package into a table by string id
// and encoding such a table back into a package. Shared by the host HII database and the
// firmware build tools.
#pragma once

#include <uefi/HiiPackage.h>

#include <map>
#include <string>
#include <vector>

namespace vexo::hii {

struct StringFont {
  UINT8 id = 0;
  UINT16 size = 0;
  EFI_HII_FONT_STYLE style = EFI_HII_FONT_STYLE_NORMAL;
  std::u16string name;
};

struct StringEntry {
  std::u16string text;
  bool hasFont = false;
  UINT8 fontId = 0;
};

struct StringPackage {
  std::string language;  // RFC 4646, e.g. "en-US"
  std::u16string languageWindow;
  EFI_STRING_ID languageName = 0;
  std::map<EFI_STRING_ID, StringEntry> strings;  // ids that hold text
  EFI_STRING_ID nextId = 1;                      // one past the last id the blocks cover
  std::vector<StringFont> fonts;

  const StringEntry *Find(EFI_STRING_ID id) const {
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : &it->second;
  }
  const StringFont *FindFont(UINT8 id) const {
    for (const StringFont &f : fonts) {
      if (f.id == id) return &f;
    }
    return nullptr;
  }
};

// Decodes a whole string package (header included) of size bytes. Every block is read within
// the package; a malformed header or block gives EFI_INVALID_PARAMETER (or EFI_UNSUPPORTED for
// a package of another type). DUPLICATE blocks become copies; SCSU text is read in its
// single-byte default window (Latin-1).
EFI_STATUS DecodeStringPackage(const void *data, UINTN size, StringPackage *out);

// The same checks without the table: out gets the header (language, window, language name) and
// nextId, and no strings or fonts. A package that passes decodes with DecodeStringPackage.
EFI_STATUS CheckStringPackage(const void *data, UINTN size, StringPackage *out);

// Encodes the table as a string package: font blocks first, then the strings in id order with
// SKIP blocks over the ids that hold none, then the end block.
std::vector<UINT8> EncodeStringPackage(const StringPackage &package);

}  // namespace vexo::hii
