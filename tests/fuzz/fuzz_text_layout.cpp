// Texts of other drivers' string packages through the text layout: colour sequences, breaks
// in every wrap mode, the line table and the caret queries stay inside the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/Bitmap.h"
#include "gfx/Canvas.h"
#include "gfx/FakePool.h"
#include "gfx/Typeface.h"
#include "lib/Utf16.h"
#include "toolkit/text/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo::toolkit;
  // Loaded once and kept across inputs, ahead of the pool that is made anew for each. Without the
  // font file every input returns at once.
  static std::shared_ptr<vexo::gfx::Typeface> face =
      vexo::gfx::Typeface::MakeFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!face || size < 2) return 0;
  vexo::test::FakePool pool(1u << 20);
  const uint8_t mode = data[0] & 3, width = data[1];
  // Whole characters plus one zero: 7 input bytes leave 5 for text, which gives 2 characters, and
  // the odd byte is dropped.
  std::vector<CHAR16> text((size - 2) / 2 + 1, 0);
  std::memcpy(text.data(), data + 2, (size - 2) / 2 * 2);
  // Leaves out the terminator, so it is the upper limit for every length and index checked below.
  const UINTN given = text.size() - 1;

  vexo::gfx::Paint paint;
  paint.SetTypeface(face);
  paint.SetTextSize(14);
  vexo::gfx::Bitmap bitmap;
  if (!bitmap.Allocate(64, 64)) return 0;
  vexo::gfx::Canvas canvas(bitmap);
  {
    // The inner scope destroys the layout before the pool is checked for outstanding blocks.
    CTextLayout layout;
    layout.WrapMode = mode;
    layout.CaretVisible = TRUE;
    // Taken from the width byte, so the caret may start far beyond the text, such as at 200 in a
    // text of 2 characters.
    layout.CaretIndex = width;
    layout.Rect = {0, 0, (float)width, 64};
    if (layout.SetText(text.data(), given, &paint) != EFI_SUCCESS) return 0;
    if (layout.Length() > given) __builtin_trap();
    layout.Draw(canvas);
    if (layout.LineCount() > CTextLayout::kMaxLines) __builtin_trap();
    for (UINTN i = 0; i < layout.LineCount(); ++i) {
      // A line may be empty, with start equal to end, but may not run backwards or past the text.
      if (layout.LineStart(i) > layout.LineEnd(i) || layout.LineEnd(i) > layout.Length()) __builtin_trap();
      if (layout.CaretIndexAtX(kCaretGoingDown, i, 30) > layout.Length()) __builtin_trap();
      if (layout.NearestCaretIndex(i, 30) > layout.Length()) __builtin_trap();
    }
  }
  if (pool.Outstanding() != 0) __builtin_trap();
  return 0;
}
