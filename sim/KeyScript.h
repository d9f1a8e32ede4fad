// Key scripts: one event a line, each after a delay ("+500ms key F2", "type \"abc\"",
// "mouse 512 384 click", "wheel -2", "screenshot boot", "expect-text \"Boot Menu\"", "quit").
// '#' starts a comment. Typed text becomes one key per character, 100 ms apart, and a key
// given without a delay right after another key waits those 100 ms too.
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/KeyNames.h"

namespace vexo::sim {

enum class ScriptAction { Key, Mouse, Wheel, Screenshot, ExpectText, Wait, Quit };
enum class MouseAction { Move, Click, Press, Release, RightClick };

struct ScriptEvent {
  UINT64 delayMicros = 0;  // after the previous event
  ScriptAction action = ScriptAction::Wait;
  host::ParsedKey key;
  MouseAction mouse = MouseAction::Move;
  INT32 x = 0, y = 0;
  int wheel = 0;
  std::string text;        // screenshot name or expected text
  int line = 0;
};

inline constexpr UINT64 kTypeIntervalMicros = 100'000;

// False with "line N: why" in *error; nothing is run from a script that does not parse.
bool ParseKeyScript(std::string_view script, std::vector<ScriptEvent> &events, std::string &error);

}  // namespace vexo::sim
