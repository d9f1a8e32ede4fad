/*
 * Parses HII configuration text into blocks and writes such text. The parser moves one cursor from
 * left to right, reading a header and then elements until the next "&GUID=", and remembers the
 * last '&' it passed to report where a failure lies. Labels and values in the result are views
 * into the caller's text, which must outlive the blocks, while the GUID, name and path are decoded
 * copies. The writers append to the given string and leave its earlier content in place.
 */
#include "lib/ConfigString.h"

#include <cstring>

namespace vexo {
namespace {

constexpr char16_t kLowerDigits[] = u"0123456789abcdef";
constexpr char16_t kUpperDigits[] = u"0123456789ABCDEF";

bool StartsWith(std::u16string_view text, UINTN at, std::u16string_view key) {
  // The length test comes first because substr throws when at lies past the end.
  return text.size() >= at + key.size() && text.substr(at, key.size()) == key;
}

// The run of characters from at up to the next '&' (or the end).
UINTN FieldEnd(std::u16string_view text, UINTN at) {
  UINTN end = text.find(u'&', at);
  return end == std::u16string_view::npos ? text.size() : end;
}

// Parses one header at text[at]; on success *at is one past the PATH digits.
bool ParseHeader(std::u16string_view text, UINTN *at, ConfigBlock *block) {
  UINTN p = *at;
  if (!StartsWith(text, p, u"GUID=")) return false;
  p += 5;
  UINTN e = FieldEnd(text, p);
  std::vector<UINT8> bytes;
  // The 32 digits decode to exactly the 16 bytes that the copy into the GUID reads.
  if (e - p != 32 || !DecodeConfigBytes(text.substr(p, e - p), &bytes)) return false;
  std::memcpy(&block->guid, bytes.data(), sizeof(EFI_GUID));
  p = e;
  if (!StartsWith(text, p, u"&NAME=")) return false;
  p += 6;
  e = FieldEnd(text, p);
  if (!DecodeConfigName(text.substr(p, e - p), &block->name)) return false;
  p = e;
  if (!StartsWith(text, p, u"&PATH=")) return false;
  p += 6;
  e = FieldEnd(text, p);
  // An empty PATH is refused here, whereas an empty NAME passes above as a name of no characters.
  if (e == p || !DecodeConfigBytes(text.substr(p, e - p), &block->path)) return false;
  *at = e;
  return true;
}

// An empty run passes, so "&label=" becomes an element with an empty value.
bool IsHexRun(std::u16string_view s) {
  for (CHAR16 c : s) {
    if (ConfigHexDigit(c) < 0) return false;
  }
  return true;
}

}  // namespace

int ConfigHexDigit(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool ParseConfigString(std::u16string_view text, std::vector<ConfigBlock> *blocks, UINTN *errorOffset) {
  blocks->clear();
  UINTN at = 0;
  // Stays 0 throughout the first header, so a failure there reports offset 0.
  UINTN lastAmp = 0;
  auto fail = [&](UINTN offset) {
    if (errorOffset) *errorOffset = offset;
    return false;
  };
  if (text.empty()) return fail(0);
  while (at < text.size()) {
    ConfigBlock block;
    block.start = at;
    if (!ParseHeader(text, &at, &block)) return fail(lastAmp);
    block.headerEnd = at;
    while (at < text.size()) {
      // at points at '&'.
      if (StartsWith(text, at, u"&GUID=")) break;
      lastAmp = at;
      UINTN labelStart = at + 1;
      UINTN e = FieldEnd(text, labelStart);
      std::u16string_view field = text.substr(labelStart, e - labelStart);
      ConfigElement element;
      element.start = at;
      // The split is at the first '='. A second one would fall into the value and fail the hex
      // test.
      UINTN eq = field.find(u'=');
      if (eq == std::u16string_view::npos) {
        element.label = field;
      } else {
        element.label = field.substr(0, eq);
        element.value = field.substr(eq + 1);
        element.hasValue = true;
        if (!IsHexRun(element.value)) return fail(lastAmp);
      }
      // Catches "&&", "&=12" and a trailing '&', which all leave the label empty.
      if (element.label.empty()) return fail(lastAmp);
      block.elements.push_back(element);
      at = e;
    }
    block.end = at;
    blocks->push_back(std::move(block));
    // Text is left over only when the inner loop stopped at "&GUID=".
    if (at < text.size()) {
      lastAmp = at;
      ++at;  // skip the '&' before the next GUID=
    }
  }
  return true;
}

bool DecodeConfigBytes(std::u16string_view hex, std::vector<UINT8> *out) {
  out->clear();
  if (hex.size() % 2 != 0) return false;
  for (UINTN i = 0; i < hex.size(); i += 2) {
    int hi = ConfigHexDigit(hex[i]), lo = ConfigHexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back((UINT8)(hi << 4 | lo));
  }
  return true;
}

// Digits are taken from the right, so the least significant byte comes first: "1a2" gives A2 01.
// An odd count is allowed and leaves the high half of the last byte zero.
bool DecodeConfigNumber(std::u16string_view hex, std::vector<UINT8> *out) {
  out->assign((hex.size() + 1) / 2, 0);
  for (UINTN i = 0; i < hex.size(); ++i) {
    int d = ConfigHexDigit(hex[hex.size() - 1 - i]);
    if (d < 0) return false;
    (*out)[i / 2] |= (UINT8)(i % 2 ? d << 4 : d);
  }
  return true;
}

bool DecodeConfigName(std::u16string_view hex, std::u16string *out) {
  out->clear();
  if (hex.size() % 4 != 0) return false;
  for (UINTN i = 0; i < hex.size(); i += 4) {
    UINT16 c = 0;
    for (UINTN k = 0; k < 4; ++k) {
      int d = ConfigHexDigit(hex[i + k]);
      if (d < 0) return false;
      // The first digit ends up highest, so "0041" gives the character 'A'.
      c = (UINT16)(c << 4 | d);
    }
    out->push_back((CHAR16)c);
  }
  return true;
}

bool DecodeConfigUint(std::u16string_view hex, UINT64 *out) {
  // Sixteen digits fill 64 bits; one more would shift the top digit out. On failure *out is left
  // untouched.
  if (hex.empty() || hex.size() > 16) return false;
  UINT64 v = 0;
  for (CHAR16 c : hex) {
    int d = ConfigHexDigit(c);
    if (d < 0) return false;
    v = v << 4 | (UINT64)d;
  }
  *out = v;
  return true;
}

void AppendConfigBytes(std::u16string &out, const void *data, UINTN size, HexCase hexCase) {
  const char16_t *digits = hexCase == HexCase::Lower ? kLowerDigits : kUpperDigits;
  const UINT8 *p = static_cast<const UINT8 *>(data);
  for (UINTN i = 0; i < size; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
}

// Writes the last byte first, the reverse of DecodeConfigNumber: the bytes 34 12 become "1234". A
// size of 0 appends nothing.
void AppendConfigNumber(std::u16string &out, const void *data, UINTN size, HexCase hexCase) {
  const char16_t *digits = hexCase == HexCase::Lower ? kLowerDigits : kUpperDigits;
  const UINT8 *p = static_cast<const UINT8 *>(data);
  for (UINTN i = size; i-- > 0;) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
}

void AppendConfigName(std::u16string &out, std::u16string_view name) {
  for (CHAR16 c : name) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kLowerDigits[(c >> shift) & 15];
  }
}

void AppendConfigUint(std::u16string &out, UINT64 value) {
  // Sixteen digits hold the largest UINT64. They are produced lowest first and appended in
  // reverse, and the do loop makes 0 come out as "0".
  char16_t buffer[16];
  UINTN n = 0;
  do {
    buffer[n++] = kLowerDigits[value & 15];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out += buffer[--n];
}

void AppendConfigText(std::u16string &out, const char *ascii) {
  // Going through UINT8 keeps a char above 127 from being sign-extended.
  for (; *ascii; ++ascii) out += (CHAR16)(UINT8)*ascii;
}

void AppendConfigHeader(std::u16string &out, const EFI_GUID &guid, std::u16string_view name, const void *path,
                        UINTN pathSize) {
  AppendConfigText(out, "GUID=");
  // The GUID goes out in memory order, not in its usual printed form, so that ParseHeader can copy
  // the decoded bytes straight back.
  AppendConfigBytes(out, &guid, sizeof(guid));
  AppendConfigText(out, "&NAME=");
  AppendConfigName(out, name);
  AppendConfigText(out, "&PATH=");
  AppendConfigBytes(out, path, pathSize);
}

// With duplicate labels the first one wins. The pointer refers into block.elements and is valid
// only while that vector is unchanged.
const ConfigElement *FindConfigElement(const ConfigBlock &block, std::u16string_view label) {
  for (const ConfigElement &e : block.elements) {
    if (e.label == label) return &e;
  }
  return nullptr;
}

}  // namespace vexo
