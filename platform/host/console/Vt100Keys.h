// Keys from a serial terminal: bytes and VT100 escape sequences (with the common xterm and
// VT220 forms of the function keys) turned into UEFI keys, as firmware terminal drivers do.
#pragma once

#include <string>
#include <vector>

#include "console/KeyNames.h"

namespace vexo::host {

class Vt100Decoder {
 public:
  // The keys that the bytes complete; an unfinished sequence waits for the next bytes.
  std::vector<ParsedKey> Feed(const std::string &bytes);
  // Nothing more came: a lone Esc is the Esc key, an unfinished sequence is dropped.
  std::vector<ParsedKey> Idle();

 private:
  void Decode(std::vector<ParsedKey> &out, bool final);
  std::string pending_;
};

}  // namespace vexo::host
