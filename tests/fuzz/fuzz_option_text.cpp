// Option texts (other drivers' HII strings) through the coloured-text and status-text parsers,
// the list's row count and the copies: every read stays inside the text and its terminator,
// and a part never reaches past the text's end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Memory.h"
#include "gfx/FakePool.h"
#include "lib/Utf16.h"
#include "widgets/ListBox.h"
#include "widgets/OptionText.h"

namespace {

// The part lies inside the text and holds no terminator.
void CheckPart(const std::vector<CHAR16> &text, const vexo::widgets::OptionTextPart &part) {
  const CHAR16 *end = text.data() + text.size() - 1;
  if (part.Text < text.data() || part.Text + part.Length > end) __builtin_trap();
  for (UINTN i = 0; i < part.Length; ++i) {
    if (part.Text[i] == 0) __builtin_trap();
  }
  CHAR16 *copy = vexo::widgets::CopyTextPart(part);
  if (copy != nullptr && vexo::StrLen16(copy) != part.Length) __builtin_trap();
  vexo::FreeAndClear(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::test::FakePool pool(1u << 20);
  // The text in a block of exactly its characters and one terminator.
  std::vector<CHAR16> text(size / 2 + 1, 0);
  std::memcpy(text.data(), data, size / 2 * 2);

  vexo::widgets::OptionTextPart part{};
  if (vexo::widgets::ParseColouredText(text.data(), &part)) CheckPart(text, part);
  if (vexo::widgets::ParseStatusText(text.data(), &part)) {
    if (part.Length > vexo::widgets::kStatusTextMaximum) __builtin_trap();
    CheckPart(text, part);
  }
  (void)vexo::widgets::IsBracketedText(text.data());

  // As the third of a three-option list.
  vexo::widgets::OptionEntry entries[3] = {};
  for (auto &entry : entries) entry.ValueKind = 105;
  entries[2].Value = text.data();
  vexo::widgets::OptionList list{202, 3, entries, nullptr};
  if (vexo::widgets::CountOptionRows(&list) > 3) __builtin_trap();
  return 0;
}
