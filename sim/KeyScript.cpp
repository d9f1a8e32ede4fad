/*
 * Turns the text of a key script into a flat list of timed events, or into one error message with
 * a line number. The entry point cuts the script into lines, drops comments and hands what is left
 * to a line parser, which reads it word by word through a small cursor and appends events. A last
 * pass over the whole list spaces out adjacent keys, which no single line can see. A failure on
 * one line empties the list, so the caller gets the complete script or nothing.
 */
#include "KeyScript.h"

#include <charconv>

#include <lib/Utf16.h>

namespace vexo::sim {
namespace {

constexpr size_t kScriptTextLimit = 4096;

// Consumes a view of the line from the front; the words it returns point into the same text, which
// has to outlive them.
struct Cursor {
  std::string_view rest;
  void SkipBlanks() {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  }
  // Comes back empty at the end of the line, which callers take as a missing argument or as the
  // default.
  std::string_view Word() {
    SkipBlanks();
    size_t n = 0;
    while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
    std::string_view w = rest.substr(0, n);
    rest.remove_prefix(n);
    return w;
  }
  // A double-quoted text with \" and \\ escapes; a bare word is accepted too.
  bool Quoted(std::string &out) {
    SkipBlanks();
    if (rest.empty()) return false;
    if (rest.front() != '"') {
      out = std::string(Word());
      return true;
    }
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() != '"') {
      char c = rest.front();
      rest.remove_prefix(1);
      // Backslash-n becomes a carriage return, the character the Enter key delivers under UEFI;
      // other escaped characters stand for themselves.
      if (c == '\\' && !rest.empty()) {
        c = rest.front() == 'n' ? '\r' : rest.front();
        rest.remove_prefix(1);
      }
      if (out.size() >= kScriptTextLimit) return false;
      out.push_back(c);
    }
    if (rest.empty()) return false;
    rest.remove_prefix(1);
    return true;
  }
  bool AtEnd() {
    SkipBlanks();
    return rest.empty();
  }
};

// from_chars takes a minus sign but no plus, so a plus is dropped first. The whole text has to be
// consumed: "12x" and an empty word both fail.
bool ParseInt(std::string_view text, long long &out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

// "+500ms", "+2s", "+250us"; a bare number is milliseconds.
bool ParseDelay(std::string_view text, UINT64 &micros) {
  text.remove_prefix(1);
  UINT64 unit = 1000;
  // The two-letter units are tested first: as plain "s", "500ms" would leave "500m", which is no
  // number.
  if (text.ends_with("ms")) {
    text.remove_suffix(2);
  } else if (text.ends_with("us")) {
    unit = 1;
    text.remove_suffix(2);
  } else if (text.ends_with("s")) {
    unit = 1'000'000;
    text.remove_suffix(1);
  }
  long long n = 0;
  // The limit is one day. Dividing it by the unit checks the range before the product can
  // overflow: in seconds, n may reach 86400.
  if (!ParseInt(text, n) || n < 0 || static_cast<UINT64>(n) > UINT64(86'400'000'000) / unit) return false;
  micros = static_cast<UINT64>(n) * unit;
  return true;
}

// Screenshot names become file names: plain characters only.
bool SafeName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// On failure the reason is in why, but a type line may already have appended keys, so the caller
// has to discard events.
bool ParseLine(std::string_view line, int number, std::vector<ScriptEvent> &events, std::string &why) {
  Cursor in{line};
  ScriptEvent ev;
  ev.line = number;
  std::string_view word = in.Word();
  if (word.starts_with('+')) {
    if (!ParseDelay(word, ev.delayMicros)) return (why = "bad delay " + std::string(word)), false;
    word = in.Word();
  }
  if (word == "key") {
    const std::string_view name = in.Word();
    auto key = host::ParseKeyName(name);
    if (!key) return (why = "unknown key " + std::string(name)), false;
    ev.action = ScriptAction::Key;
    ev.key = *key;
  } else if (word == "type") {
    std::string text;
    if (!in.Quoted(text) || text.empty()) return (why = "type needs a quoted text"), false;
    bool first = true;
    for (CHAR16 ch : Utf8ToUtf16(text)) {
      // Each key copies the line's delay and number, then all but the first switch to the typing
      // interval: +1s type "abc" gives delays of 1 s, 100 ms and 100 ms.
      ScriptEvent k = ev;
      k.action = ScriptAction::Key;
      k.key = host::ParsedKey{0, ch, 0};
      if (!first) k.delayMicros = kTypeIntervalMicros;
      first = false;
      events.push_back(k);
    }
    // The keys are already in the list, so this branch returns before the push at the end.
    return in.AtEnd() || ((why = "unexpected text after type"), false);
  } else if (word == "mouse") {
    long long x = 0, y = 0;
    if (!ParseInt(in.Word(), x) || !ParseInt(in.Word(), y) || x < 0 || y < 0 || x > 65535 || y > 65535) {
      return (why = "mouse needs x and y"), false;
    }
    ev.action = ScriptAction::Mouse;
    ev.x = static_cast<INT32>(x);
    ev.y = static_cast<INT32>(y);
    const std::string_view op = in.Word();
    if (op.empty() || op == "move") ev.mouse = MouseAction::Move;
    else if (op == "click") ev.mouse = MouseAction::Click;
    else if (op == "press") ev.mouse = MouseAction::Press;
    else if (op == "release") ev.mouse = MouseAction::Release;
    else if (op == "right-click") ev.mouse = MouseAction::RightClick;
    else return (why = "unknown mouse action " + std::string(op)), false;
  } else if (word == "wheel") {
    long long n = 0;
    if (!ParseInt(in.Word(), n) || n == 0 || n < -100 || n > 100) return (why = "wheel needs a count"), false;
    ev.action = ScriptAction::Wheel;
    ev.wheel = static_cast<int>(n);
  } else if (word == "screenshot") {
    ev.action = ScriptAction::Screenshot;
    ev.text = std::string(in.Word());
    if (!SafeName(ev.text)) return (why = "screenshot needs a plain file name"), false;
  } else if (word == "expect-text") {
    ev.action = ScriptAction::ExpectText;
    if (!in.Quoted(ev.text) || ev.text.empty()) return (why = "expect-text needs a quoted text"), false;
  } else if (word == "wait") {
    ev.action = ScriptAction::Wait;
  } else if (word == "quit") {
    ev.action = ScriptAction::Quit;
  } else {
    return (why = "unknown command " + std::string(word)), false;
  }
  if (!in.AtEnd()) return (why = "unexpected text at the end"), false;
  events.push_back(ev);
  return true;
}

}  // namespace

bool ParseKeyScript(std::string_view script, std::vector<ScriptEvent> &events, std::string &error) {
  events.clear();
  int number = 0;
  while (!script.empty()) {
    const size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A '#' outside quotes starts a comment.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        line = line.substr(0, i);
        break;
      }
    }
    // Blank and comment-only lines make no event but are already counted, so error messages match
    // the script's own numbering.
    if (Cursor{line}.AtEnd()) continue;
    std::string why;
    if (!ParseLine(line, number, events, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      events.clear();
      return false;
    }
  }
  // Keys come one at a time, as from a keyboard: a key right behind another waits the typing
  // interval (a reader that drops type-ahead would lose it otherwise).
  for (size_t i = 1; i < events.size(); ++i) {
    // Runs after all lines are parsed, so it also covers a type line's first key. An explicit +0ms
    // counts as no delay.
    if (events[i].action == ScriptAction::Key && events[i].delayMicros == 0 &&
        events[i - 1].action == ScriptAction::Key) {
      events[i].delayMicros = kTypeIntervalMicros;
    }
  }
  return true;
}

}  // namespace vexo::sim
