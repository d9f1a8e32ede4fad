// Language lists of other drivers' string packages and the OS-writable "PlatformLang" value
// through the engine's language matching.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Memory.h"
#include "engine/hii/Languages.h"
#include "gfx/FakePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::test::FakePool pool(1u << 20);
  // The first line is the supported list, every further line a candidate.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back((char)data[i]);
    }
  }
  const std::string supported(lines[0].c_str());
  std::vector<const CHAR8 *> candidates;
  for (size_t i = 1; i < lines.size(); ++i) candidates.push_back(lines[i].c_str());

  CHAR8 *match = vexo::MatchLanguage(supported.c_str(), candidates);
  if (match != nullptr) {
    // The result is always one whole entry of the supported list.
    const std::string entry(match);
    bool listed = false;
    for (size_t start = 0; start <= supported.size();) {
      size_t end = supported.find(';', start);
      if (end == std::string::npos) end = supported.size();
      listed |= supported.compare(start, end - start, entry) == 0;
      start = end + 1;
    }
    if (entry.empty() || !listed) __builtin_trap();
    vexo::FreeAndClear(&match);
  }
  for (const CHAR8 *candidate : candidates) {
    const std::string best = vexo::GetBestLanguage(supported.c_str(), candidate);
    if (best.size() > supported.size()) __builtin_trap();
  }
  if (pool.Outstanding() != 0) __builtin_trap();
  return 0;
}
