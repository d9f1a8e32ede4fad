/*
 * Measures runs of text and finds where a line of a given width ends. All three functions step a
 * GlyphWalk over the run and compare or convert its 16.16 sum, so fractions of advances are kept
 * until the end. Both break functions return at least one unit for a run that has text, which lets
 * the layout's line loops move on even when the width is too small.
 */
#include "toolkit/text/TextMeasure.h"

namespace vexo::toolkit {
namespace {

// Walks the glyphs of a run with one attached glyph cache; each step adds the glyph's advance
// and its kerning step to the 16.16 sum.
class GlyphWalk {
 public:
  GlyphWalk(const CHAR16 *start, const CHAR16 *end, const gfx::Paint &paint)
      : text_(start), length_(start != nullptr && end > start ? (size_t)(end - start) : 0),
        cache_(paint.AttachGlyphCache()) {}

  bool AtEnd() const { return position_ >= length_; }
  size_t Position() const { return position_; }
  CHAR16 Unit() const { return text_[position_]; }
  INT64 Sum() const { return sum_; }
  // Moves past one character and adds its advance.
  void Step() {
    const char32_t c = gfx::NextCodePoint(text_, length_, &position_);
    // Without a glyph cache the position still moves but the sum stays 0, so the loops end and all
    // text fits.
    if (cache_ == nullptr) return;
    const gfx::Glyph &g = cache_->Get(c);
    sum_ += g.advance + ((INT64)gfx::AutoKernStep(previousRsb_, g.lsbDelta) << 16);
    previousRsb_ = g.rsbDelta;
  }

 private:
  const CHAR16 *text_;
  size_t length_;
  gfx::GlyphCache *cache_;
  size_t position_ = 0;
  INT64 sum_ = 0;
  INT32 previousRsb_ = 0;
};

// A width of 10.5 becomes 688128.
INT64 FixedLimit(float width) { return (INT64)((double)width * 65536.0); }

}  // namespace

INT32 MeasureTextWidth(const CHAR16 *Start, const CHAR16 *End, const gfx::Paint &Paint) {
  GlyphWalk walk(Start, End, Paint);
  while (!walk.AtEnd()) walk.Step();
  // The fraction is dropped: 2.75 measures as 2.
  return (INT32)(walk.Sum() / 65536);
}

UINTN CountCharsInWidth(const CHAR16 *Start, const CHAR16 *End, const gfx::Paint &Paint, float Width) {
  const INT64 limit = FixedLimit(Width);
  GlyphWalk walk(Start, End, Paint);
  while (!walk.AtEnd()) {
    const size_t before = walk.Position();
    walk.Step();
    // With advances of 10, a width of 25 or 20 gives 2 units, and a width of 5 still gives 1.
    if (walk.Sum() > limit) return before > 0 ? before : walk.Position();
    if (walk.Sum() == limit) return walk.Position();
  }
  return walk.Position();
}

UINTN FindLineBreak(const CHAR16 *Start, const CHAR16 *End, const gfx::Paint &Paint, float Width) {
  if (Start == nullptr || End <= Start) return 0;
  // The candidate: up to and including the first newline, or to the terminator.
  UINTN candidate = 0;
  while (Start + candidate < End && Start[candidate] != 0) {
    // The newline belongs to the line it ends, so the next line starts after it.
    if (Start[candidate++] == u'\n') break;
  }
  const INT64 limit = FixedLimit(Width);
  GlyphWalk walk(Start, Start + candidate, Paint);
  UINTN wordStart = 0;
  bool afterBlank = false;
  while (!walk.AtEnd()) {
    const size_t here = walk.Position();
    const bool blank = IsTextBlank(walk.Unit());
    if (!blank && afterBlank) wordStart = here;
    afterBlank = blank;
    walk.Step();
    if (walk.Sum() <= limit) continue;
    if (blank) {
      // Blanks that overhang the edge stay on this line, so the next one does not open with them.
      UINTN end = walk.Position();
      while (end < candidate && IsTextBlank(Start[end])) ++end;
      return end;
    }
    // For "ab cd" with advances of 10, a width of 35 overflows at 'c' and breaks at 3, the word's
    // start. A width of 15 overflows inside the first word, which is cut at 1.
    if (wordStart > 0) return wordStart;
    return here > 0 ? here : walk.Position();
  }
  return candidate;
}

}  // namespace vexo::toolkit
