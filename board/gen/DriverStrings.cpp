/*
 * Parses the string table line by line and adds each string to the builder under the id the line
 * names, with its translations. Columns are split first and unescaped afterwards, so an escaped
 * tab stays inside its string. A bad line stops the reading, and strings added before it stay in
 * the builder.
 */
#include "board/gen/DriverStrings.h"

#include <sstream>

#include "board/data/BoardImageLayout.h"
#include "lib/Utf16.h"

namespace vexo::board {
namespace {

std::string Unescape(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    // An unknown escape yields the character itself, so a doubled backslash gives one; a lone
    // backslash at the end is kept.
    const char c = s[++i];
    out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

std::vector<std::string> SplitTabs(const std::string &line) {
  std::vector<std::string> cols;
  std::string col;
  std::istringstream in(line);
  while (std::getline(in, col, '\t')) cols.push_back(col);
  // A line ending in a tab has an empty last column: a string that starts empty.
  if (!line.empty() && line.back() == '\t') cols.push_back("");
  return cols;
}

}  // namespace

bool ReadDriverStrings(const std::string &text, fwbuild::StringPackageBuilder *strings, std::string *error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  const std::vector<std::string> &languages = strings->Languages();
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cols = SplitTabs(line);
    char *end = nullptr;
    const unsigned long id = cols.empty() ? 0 : std::strtoul(cols[0].c_str(), &end, 10);
    if (cols.size() < 2 || end == nullptr || *end != 0 || id == 0 || id > kLastDriverStringId ||
        id < strings->NextId()) {
      *error = "line " + std::to_string(lineNo) + ": bad or out-of-order string id";
      return false;
    }
    // Gaps in the ids are filled first: with 3 next and a line for 5, ids through 4 are reserved.
    strings->ReserveThrough((EFI_STRING_ID)(id - 1));
    const EFI_STRING_ID sid = strings->AddPrimary(Utf8ToUtf16(Unescape(cols[1])));
    // Column 1 is the primary text, so column 2 belongs to languages[1]. Empty translations are
    // left unset and surplus columns ignored.
    for (size_t l = 2; l < cols.size() && l - 1 < languages.size(); ++l) {
      if (!cols[l].empty()) strings->Set(sid, languages[l - 1], Utf8ToUtf16(Unescape(cols[l])));
    }
  }
  strings->ReserveThrough(kLastDriverStringId);
  return true;
}

}  // namespace vexo::board
