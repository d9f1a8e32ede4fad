// Setup values (bytes the OS can write into a variable) through the widgets' value text routines,
// and edited text back through the parse: no read outside the value, bounded texts, no leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Memory.h"
#include "gfx/FakePool.h"
#include "lib/Utf16.h"
#include "widgets/ValueFormat.h"

namespace {

constexpr UINT32 kKinds[] = {0, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116};
constexpr UINT8 kBases[] = {0, 16, 32, 7};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  vexo::test::FakePool pool(1u << 20);
  const UINT32 kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
  const UINT8 base = kBases[data[1] % sizeof(kBases)];
  // The value in a block of exactly its size, so a read past it is caught.
  std::vector<UINT8> value(data + 2, data + size);
  const UINTN valueSize = value.size();

  CHAR16 *text = nullptr;
  vexo::widgets::FormatSetupValue(value.data(), valueSize, &text, kind, base);
  if (text != nullptr) {
    const UINTN length = vexo::StrLen16(text);
    if (length > 20 && length > valueSize / 2) __builtin_trap();
    vexo::FreeAndClear(&text);
  }
  if (vexo::widgets::CountValueDigits(value.data(), valueSize, base, kind) > 20) __builtin_trap();

  // The same bytes as edited text.
  std::vector<CHAR16> edit(valueSize / 2 + 1, 0);
  std::memcpy(edit.data(), value.data(), valueSize / 2 * 2);
  VOID *parsed = nullptr;
  vexo::widgets::ParseSetupValue(edit.data(), &parsed, kind, base);
  vexo::FreeAndClear(&parsed);
  if (pool.Outstanding() != 0) __builtin_trap();
  return 0;
}
