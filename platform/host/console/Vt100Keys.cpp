#include "console/Vt100Keys.h"

#include <cstring>

namespace vexo::host {
namespace {

constexpr char kEsc = '\x1b';

struct Sequence {
  const char *bytes;  // after the Esc
  UINT16 scanCode;
};

// CSI and SS3 forms; "[1~" and "[H" are both Home as terminals differ.
constexpr Sequence kSequences[] = {
    {"[A", SCAN_UP},       {"[B", SCAN_DOWN},     {"[C", SCAN_RIGHT},    {"[D", SCAN_LEFT},
    {"OA", SCAN_UP},       {"OB", SCAN_DOWN},     {"OC", SCAN_RIGHT},    {"OD", SCAN_LEFT},
    {"[H", SCAN_HOME},     {"[F", SCAN_END},      {"OH", SCAN_HOME},     {"OF", SCAN_END},
    {"[1~", SCAN_HOME},    {"[2~", SCAN_INSERT},  {"[3~", SCAN_DELETE},  {"[4~", SCAN_END},
    {"[5~", SCAN_PAGE_UP}, {"[6~", SCAN_PAGE_DOWN},
    {"OP", SCAN_F1},       {"OQ", SCAN_F2},       {"OR", SCAN_F3},       {"OS", SCAN_F4},
    {"[11~", SCAN_F1},     {"[12~", SCAN_F2},     {"[13~", SCAN_F3},     {"[14~", SCAN_F4},
    {"[15~", SCAN_F5},     {"[17~", SCAN_F6},     {"[18~", SCAN_F7},     {"[19~", SCAN_F8},
    {"[20~", SCAN_F9},     {"[21~", SCAN_F10},    {"[23~", SCAN_F11},    {"[24~", SCAN_F12},
};

// Where a CSI/SS3 sequence ends in Text (after the Esc at 0), or 0 when it is not complete.
size_t SequenceEnd(const std::string &text) {
  if (text.size() < 2) return 0;
  if (text[1] == 'O') return text.size() >= 3 ? 3 : 0;
  if (text[1] != '[') return 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= 0x40 && c <= 0x7E) return i + 1;  // the final byte
  }
  return 0;
}

ParsedKey Character(unsigned char c) {
  switch (c) {
    case '\r':
    case '\n':
      return {0, CHAR_CARRIAGE_RETURN, 0};
    case 0x7F:
    case 0x08:
      return {0, CHAR_BACKSPACE, 0};
    case '\t':
      return {0, CHAR_TAB, 0};
    default:
      if (c < 0x20) return {0, static_cast<CHAR16>('a' + c - 1), EFI_LEFT_CONTROL_PRESSED};
      return {0, static_cast<CHAR16>(c), 0};
  }
}

}  // namespace

std::vector<ParsedKey> Vt100Decoder::Feed(const std::string &bytes) {
  pending_ += bytes;
  std::vector<ParsedKey> keys;
  Decode(keys, false);
  return keys;
}

std::vector<ParsedKey> Vt100Decoder::Idle() {
  std::vector<ParsedKey> keys;
  Decode(keys, true);
  return keys;
}

void Vt100Decoder::Decode(std::vector<ParsedKey> &out, bool final) {
  size_t i = 0;
  while (i < pending_.size()) {
    const unsigned char c = static_cast<unsigned char>(pending_[i]);
    if (c != kEsc) {
      // Only ASCII is typed: the bytes of other UTF-8 characters are dropped.
      if (c < 0x80) out.push_back(Character(c));
      ++i;
      continue;
    }
    const std::string rest = pending_.substr(i);
    if (rest.size() == 1) {
      if (!final) break;
      out.push_back({SCAN_ESC, 0, 0});
      ++i;
      continue;
    }
    if (rest[1] != '[' && rest[1] != 'O') {
      // Esc followed by a plain byte: the Esc key, then that byte (Alt+key in some terminals).
      out.push_back({SCAN_ESC, 0, 0});
      ++i;
      continue;
    }
    const size_t end = SequenceEnd(rest);
    if (end == 0) {
      if (!final) break;
      i = pending_.size();  // an unfinished sequence that never completed
      continue;
    }
    const std::string body = rest.substr(1, end - 1);
    for (const Sequence &seq : kSequences) {
      if (body == seq.bytes) {
        out.push_back({seq.scanCode, 0, 0});
        break;
      }
    }
    i += end;  // an unknown sequence is skipped whole
  }
  pending_.erase(0, i);
}

}  // namespace vexo::host
