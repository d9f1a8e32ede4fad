/*
 * Turns the packed blocks of an HII string package into a table keyed by string id, and writes
 * such a table back as blocks. String blocks carry no id of their own: reading starts at id 1 and
 * nextId moves on with each string or skip, so block order decides which id a text gets. Decoding
 * and checking share one header parse and one block loop and differ only in whether texts and
 * fonts are kept. Encoding writes each text in full as UCS-2, so SCSU and DUPLICATE blocks come
 * back as plain strings.
 */
#include "fwbuild/hii/StringPackage.h"

#include <algorithm>
#include <cstring>

#include "lib/ByteReader.h"

namespace vexo::hii {
namespace {

constexpr UINTN kMaxStringId = 0xFFFF;

// Reads a NUL-terminated UCS-2 string at the reader's cursor (only steps over it without text).
bool ReadUcs2(ByteReader &r, std::u16string *text) {
  UINTN chars = 0;
  if (!r.MeasureString16(&chars)) return false;
  if (text != nullptr) {
    text->resize(chars);
    // Copied as bytes because the one-byte fields of the blocks can leave the text at an odd
    // address.
    if (chars) std::memcpy(text->data(), r.Current(), chars * 2);
  }
  // The count leaves out the NUL, so three characters move the cursor by 8 bytes.
  return r.Skip((chars + 1) * 2);
}

// Widens each byte to one CHAR16, so 0xE9 becomes 0x00E9. Data that ends before the NUL gives
// false.
bool ReadScsu(ByteReader &r, std::u16string *text) {
  if (text != nullptr) text->clear();
  UINT8 b = 0;
  while (r.Read(&b)) {
    if (b == 0) return true;
    if (text != nullptr) text->push_back((CHAR16)b);
  }
  return false;
}

// Reads the blocks into the table, or with Keep false only checks them (and counts the ids
// they cover), keeping no text.
class Decoder {
 public:
  // One bit per possible id, 0x10000 in all, so an id read from a block can index it directly.
  Decoder(StringPackage *out, bool keep) : out_(out), keep_(keep) {
    if (!keep_) held_.assign(kMaxStringId + 1, false);
  }

  // Gives the text the id in nextId and moves on by one. When checking, only the bit is set, which
  // is all a later DUPLICATE needs.
  bool Add(std::u16string text, bool hasFont, UINT8 font) {
    if (out_->nextId > kMaxStringId) return false;
    if (keep_) {
      out_->strings[out_->nextId] = StringEntry{std::move(text), hasFont, font};
    } else {
      held_[out_->nextId] = true;
    }
    ++out_->nextId;
    return true;
  }
  // Where the text goes: nowhere when only checking.
  std::u16string *Text(std::u16string &text) { return keep_ ? &text : nullptr; }
  // Skipped ids get neither an entry nor a bit, so a DUPLICATE that names one fails.
  bool Skip(UINTN count) {
    if (out_->nextId + count > kMaxStringId + 1) return false;
    out_->nextId = (EFI_STRING_ID)(out_->nextId + count);
    return true;
  }

  // Runs until the END block. Data that runs out before it is an error, and bytes after it are not
  // looked at.
  EFI_STATUS Blocks(ByteReader &r) {
    for (;;) {
      UINT8 type = 0;
      if (!r.Read(&type)) return EFI_INVALID_PARAMETER;
      bool ok = true;
      switch (type) {
        case EFI_HII_SIBT_END:
          return EFI_SUCCESS;
        case EFI_HII_SIBT_STRING_UCS2:
        case EFI_HII_SIBT_STRING_SCSU: {
          std::u16string text;
          // The order of the && terms means an id is used up only once the whole text has been
          // read.
          ok = (type == EFI_HII_SIBT_STRING_UCS2 ? ReadUcs2(r, Text(text)) : ReadScsu(r, Text(text))) &&
               Add(std::move(text), false, 0);
          break;
        }
        case EFI_HII_SIBT_STRING_UCS2_FONT:
        case EFI_HII_SIBT_STRING_SCSU_FONT: {
          UINT8 font = 0;
          std::u16string text;
          ok = r.Read(&font) &&
               (type == EFI_HII_SIBT_STRING_UCS2_FONT ? ReadUcs2(r, Text(text)) : ReadScsu(r, Text(text))) &&
               Add(std::move(text), true, font);
          break;
        }
        case EFI_HII_SIBT_STRINGS_UCS2:
        case EFI_HII_SIBT_STRINGS_SCSU:
        case EFI_HII_SIBT_STRINGS_UCS2_FONT:
        case EFI_HII_SIBT_STRINGS_SCSU_FONT: {
          const bool hasFont = type == EFI_HII_SIBT_STRINGS_UCS2_FONT || type == EFI_HII_SIBT_STRINGS_SCSU_FONT;
          const bool ucs2 = type == EFI_HII_SIBT_STRINGS_UCS2 || type == EFI_HII_SIBT_STRINGS_UCS2_FONT;
          // One font id, stored ahead of the count, serves every string of the block. A count of 0
          // is valid and adds nothing.
          UINT8 font = 0;
          UINT16 count = 0;
          ok = (!hasFont || r.Read(&font)) && r.Read(&count);
          for (UINT16 i = 0; ok && i < count; ++i) {
            std::u16string text;
            ok = (ucs2 ? ReadUcs2(r, Text(text)) : ReadScsu(r, Text(text))) && Add(std::move(text), hasFont, font);
          }
          break;
        }
        case EFI_HII_SIBT_DUPLICATE: {
          EFI_STRING_ID id = 0;
          ok = r.Read(&id);
          // The source must already hold text, so a block naming an id that has none yet fails.
          // Checking asks the bits because the table stays empty in that mode.
          if (ok && !keep_) {
            ok = id <= kMaxStringId && held_[id] && Add({}, false, 0);
          } else if (ok) {
            const StringEntry *source = out_->Find(id);
            // The copy takes on the source's font as well as its text.
            ok = source != nullptr && Add(source->text, source->hasFont, source->fontId);
          }
          break;
        }
        case EFI_HII_SIBT_SKIP1: {
          UINT8 n = 0;
          ok = r.Read(&n) && Skip(n);
          break;
        }
        case EFI_HII_SIBT_SKIP2: {
          UINT16 n = 0;
          ok = r.Read(&n) && Skip(n);
          break;
        }
        case EFI_HII_SIBT_EXT1:
        case EFI_HII_SIBT_EXT2:
        case EFI_HII_SIBT_EXT4:
          ok = Extended(r, type);
          break;
        default:
          // An unknown block has no known length to step over, so the blocks after it could not be
          // found.
          return EFI_INVALID_PARAMETER;
      }
      if (!ok) return EFI_INVALID_PARAMETER;
    }
  }

 private:
  // Extended blocks: a font definition is kept, every other kind is stepped over by length.
  bool Extended(ByteReader &r, UINT8 type) {
    // The length of an extended block counts from its type byte, which Blocks has already read,
    // hence the step back by one.
    const UINTN start = r.Offset() - 1;
    UINT8 kind = 0;
    UINT32 length = 0;
    if (!r.Read(&kind)) return false;
    if (type == EFI_HII_SIBT_EXT1) {
      UINT8 l = 0;
      if (!r.Read(&l)) return false;
      length = l;
    } else if (type == EFI_HII_SIBT_EXT2) {
      UINT16 l = 0;
      if (!r.Read(&l)) return false;
      length = l;
    } else if (!r.Read(&length)) {
      return false;
    }
    // This is 3 bytes for EXT1, 4 for EXT2 and 6 for EXT4. A length below it would make the body
    // size wrap around.
    const UINTN headerSize = r.Offset() - start;
    if (length < headerSize || length > r.Size() - start) return false;
    // A reader limited to this block keeps a font name without a NUL from running into the next
    // block.
    ByteReader body(r.Data() + r.Offset(), length - headerSize);
    if (type == EFI_HII_SIBT_EXT2 && kind == EFI_HII_SIBT_FONT) {
      StringFont font;
      if (!body.Read(&font.id) || !body.Read(&font.size) || !body.Read(&font.style) ||
          !ReadUcs2(body, &font.name)) {
        return false;
      }
      // The font is parsed in both modes, so a check fails on the same bad font blocks as a
      // decode.
      if (keep_) out_->fonts.push_back(std::move(font));
    }
    // Finds the next block from the stated length, whatever the body left unread.
    return r.Seek(start + length);
  }

  StringPackage *out_;
  bool keep_;
  std::vector<bool> held_;  // checking only: ids that hold text, for DUPLICATE blocks
};

void Put8(std::vector<UINT8> &out, UINT8 v) { out.push_back(v); }
// Low byte first: 0x1234 is written as 34 12.
void Put16(std::vector<UINT8> &out, UINT16 v) {
  out.push_back((UINT8)v);
  out.push_back((UINT8)(v >> 8));
}
void Put32(std::vector<UINT8> &out, UINT32 v) {
  Put16(out, (UINT16)v);
  Put16(out, (UINT16)(v >> 16));
}
void PutUcs2(std::vector<UINT8> &out, const std::u16string &text) {
  for (CHAR16 c : text) Put16(out, c);
  Put16(out, 0);
}

}  // namespace

namespace {

// The header into out, then the blocks read (Keep) or checked.
EFI_STATUS DecodePackage(const void *data, UINTN size, StringPackage *out, bool keep) {
  *out = StringPackage{};
  // The extra byte is the NUL of an empty language, the shortest header that can pass.
  if (data == nullptr || size < EFI_HII_STRING_PACKAGE_FIXED_SIZE + 1) return EFI_INVALID_PARAMETER;
  if (HiiPackageType(data) != EFI_HII_PACKAGE_STRINGS) return EFI_UNSUPPORTED;
  const UINT32 length = HiiPackageLength(data);
  if (length > size || length < EFI_HII_STRING_PACKAGE_FIXED_SIZE + 1) return EFI_INVALID_PARAMETER;
  ByteReader r(data, length);
  UINT32 hdrSize = 0, infoOffset = 0;
  r.Skip(4);
  r.Read(&hdrSize);
  r.Read(&infoOffset);
  // The blocks may start after a gap behind the header but not inside it. An offset equal to
  // length passes here and then fails in Blocks, which finds no type byte.
  if (hdrSize < EFI_HII_STRING_PACKAGE_FIXED_SIZE + 1 || hdrSize > length || infoOffset < hdrSize ||
      infoOffset > length) {
    return EFI_INVALID_PARAMETER;
  }
  // The window is a fixed 16 characters in the package. Its trailing zeros are dropped here and
  // come back as padding on encoding.
  out->languageWindow.resize(16);
  r.ReadBytes(out->languageWindow.data(), 32);
  while (!out->languageWindow.empty() && out->languageWindow.back() == 0) out->languageWindow.pop_back();
  r.Read(&out->languageName);
  // The language ends with its NUL inside the header.
  const char *lang = reinterpret_cast<const char *>(r.Current());
  // For "en-US" with its NUL, langMax is 6 and langLen 5. Equal values mean there is no NUL within
  // the header.
  const UINTN langMax = hdrSize - EFI_HII_STRING_PACKAGE_FIXED_SIZE;
  const UINTN langLen = strnlen(lang, langMax);
  if (langLen == langMax) return EFI_INVALID_PARAMETER;
  out->language.assign(lang, langLen);
  r.Seek(infoOffset);
  Decoder decoder(out, keep);
  return decoder.Blocks(r);
}

}  // namespace

// A failure midway leaves out with whatever was read before the bad block.
EFI_STATUS DecodeStringPackage(const void *data, UINTN size, StringPackage *out) {
  return DecodePackage(data, size, out, true);
}

EFI_STATUS CheckStringPackage(const void *data, UINTN size, StringPackage *out) {
  return DecodePackage(data, size, out, false);
}

std::vector<UINT8> EncodeStringPackage(const StringPackage &package) {
  // The fixed header, the language and its NUL, sized at once (an insert into the header-sized
  // vector trips -Warray-bounds at -O2).
  std::vector<UINT8> out(EFI_HII_STRING_PACKAGE_FIXED_SIZE + package.language.size() + 1, 0);
  std::copy(package.language.begin(), package.language.end(), out.begin() + EFI_HII_STRING_PACKAGE_FIXED_SIZE);
  // The blocks follow the header directly, so the header size and the string offset are the same
  // value.
  const UINT32 hdrSize = (UINT32)out.size();
  std::memcpy(&out[4], &hdrSize, 4);
  std::memcpy(&out[8], &hdrSize, 4);
  // Characters past the sixteenth are left out, and a shorter window keeps the zeros already in
  // place.
  for (UINTN i = 0; i < 16 && i < package.languageWindow.size(); ++i) {
    std::memcpy(&out[12 + i * 2], &package.languageWindow[i], 2);
  }
  std::memcpy(&out[44], &package.languageName, 2);

  for (const StringFont &font : package.fonts) {
    // Counts the 4-byte block header, then id, size, style and the name with its NUL. A name of 5
    // characters gives 4 + 1 + 2 + 4 + 12 = 23.
    const UINT16 length = (UINT16)(4 + 1 + 2 + 4 + (font.name.size() + 1) * 2);
    Put8(out, EFI_HII_SIBT_EXT2);
    Put8(out, EFI_HII_SIBT_FONT);
    Put16(out, length);
    Put8(out, font.id);
    Put16(out, font.size);
    Put32(out, font.style);
    PutUcs2(out, font.name);
  }

  // Follows the id a decoder would have reached at this point. Strings at 1 and 4 with nextId 6
  // give a string, SKIP1 of 2, a string, SKIP1 of 1 and END.
  UINTN id = 1;
  auto skipTo = [&](UINTN target) {
    while (id < target) {
      const UINTN gap = target - id;
      if (gap <= 0xFF) {
        Put8(out, EFI_HII_SIBT_SKIP1);
        Put8(out, (UINT8)gap);
        id += gap;
      } else {
        const UINTN step = gap > 0xFFFF ? 0xFFFF : gap;
        Put8(out, EFI_HII_SIBT_SKIP2);
        Put16(out, (UINT16)step);
        id += step;
      }
    }
  };
  // The map's ascending order is needed here, since blocks can only move the id forward.
  for (const auto &[stringId, entry] : package.strings) {
    skipTo(stringId);
    if (entry.hasFont) {
      Put8(out, EFI_HII_SIBT_STRING_UCS2_FONT);
      Put8(out, entry.fontId);
    } else {
      Put8(out, EFI_HII_SIBT_STRING_UCS2);
    }
    PutUcs2(out, entry.text);
    ++id;
  }
  // Without this, ids reserved after the last string would be lost and a decoded nextId would come
  // out too low.
  skipTo(package.nextId);
  Put8(out, EFI_HII_SIBT_END);
  // The total length is known only now, so the first 4 bytes stay zero until here.
  SetHiiPackageHeader(out.data(), (UINT32)out.size(), EFI_HII_PACKAGE_STRINGS);
  return out;
}

}  // namespace vexo::hii
