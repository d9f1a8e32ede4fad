// Strings of other drivers' packages through the colour-sequence helpers of the text engine.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/ColorSequences.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "gfx/FakePool.h"

// Reads the input as UTF-16 text and checks that stripping never lengthens it, copying stays
// within its buffer and parsing ends inside the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::test::FakePool pool(1u << 20);
  // The extra zero unit terminates the text; 7 input bytes give three units plus the terminator.
  std::vector<CHAR16> text(size / 2 + 1, 0);
  std::memcpy(text.data(), data, size / 2 * 2);
  const UINTN length = vexo::StrLen16(text.data());

  CHAR16 *stripped = vexo::StripColorSequences(text.data());
  if (stripped == nullptr || vexo::StrLen16(stripped) > length) __builtin_trap();
  vexo::FreeAndClear(&stripped);

  CHAR16 sequence[vexo::kColorSequenceChars + 1];
  sequence[vexo::kColorSequenceChars] = 0x7777;  // a guard just past the buffer
  vexo::CopyColorSequence(text.data(), sequence);
  if (sequence[vexo::kColorSequenceChars] != 0x7777) __builtin_trap();

  for (UINTN i = 0; i < length; ++i) {
    UINT8 first = 0, second = 0, last = 0;
    const UINTN close = vexo::ParseColorSequence(text.data() + i, &first, &second, &last);
    // A nonzero result is the distance from i to the closing m: with i = 2 and 5 returned, text[7]
    // must be that m.
    if (close != 0 && (i + close >= length || text[i + close] != u'm')) __builtin_trap();
  }
  if (pool.Outstanding() != 0) __builtin_trap();
  return 0;
}
