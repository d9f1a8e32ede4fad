/*
 * Turns a text with embedded colour sequences into placed, coloured lines and maps x positions to
 * caret indices. SetText makes the stripped copy used for breaking and measuring; Draw breaks it
 * line by line, walks the text as given in step to find the colour changes, and fills the line
 * table. The caret methods read that table, so their answers reflect the last Draw. The paint,
 * like the text as given, is kept by pointer and must stay alive while the layout uses it.
 */
#include "toolkit/text/TextLayout.h"

#include "engine/core/ColorSequences.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "toolkit/text/EscColorTable.h"
#include "toolkit/text/TextMeasure.h"

#include <cstring>
#include <new>

namespace vexo::toolkit {
namespace {

constexpr CHAR16 kEsc = 0x1B;
constexpr CHAR16 kVisibleEsc[] = u"\\x1b[";
constexpr UINTN kVisibleEscChars = 5;
// Longest sequences whose colour applies, from the first unit through the 'm'.
constexpr UINTN kEscSequenceMax = 10;
// Both limits leave eight units after the introducer, the 'm' included (2 + 8 and 5 + 8), so
// "1;34;40m" just fits.
constexpr UINTN kVisibleSequenceMax = 13;

// The length of the introducer of a colour sequence at p (2 or 5), or 0.
UINTN SequenceIntroducer(const CHAR16 *p, UINTN remaining) {
  if (remaining >= 2 && p[0] == kEsc && p[1] == u'[') return 2;
  if (remaining < kVisibleEscChars) return 0;
  for (UINTN i = 0; i < kVisibleEscChars; ++i) {
    if (p[i] != kVisibleEsc[i]) return 0;
  }
  return kVisibleEscChars;
}

// Skips the colour sequences at p as StripColorSequences removes them (to the 'm' or the end)
// and returns the units skipped. A sequence short enough with two ';' sets *Color from the
// number before the second ';'.
UINTN SkipColorSequences(const CHAR16 *p, UINTN remaining, UINT32 *Color, bool *Changed) {
  UINTN skipped = 0;
  while (skipped < remaining) {
    const CHAR16 *s = p + skipped;
    const UINTN left = remaining - skipped;
    const UINTN introducer = SequenceIntroducer(s, left);
    if (introducer == 0) break;
    UINTN i = introducer;
    while (i < left && s[i] != 0 && s[i] != u'm') ++i;
    const bool closed = i < left && s[i] == u'm';
    // A sequence without an 'm' swallows the rest of the text and sets no colour.
    const UINTN length = closed ? i + 1 : i;
    // Longer sequences are still skipped, but the colour stays as it was.
    if (closed && length <= (introducer == 2 ? kEscSequenceMax : kVisibleSequenceMax)) {
      UINTN separators = 0;
      UINT32 number = 0, second = 0;
      for (UINTN k = introducer; k < i; ++k) {
        if (s[k] == u';') {
          // In "1;34;40m" the second ';' arrives with number at 34, so code 34 is looked up and
          // the 40 is ignored. "31m" has no ';' and changes nothing.
          if (++separators == 2) second = number;
          number = 0;
        } else if (s[k] >= u'0' && s[k] <= u'9') {
          number = number * 10 + (s[k] - u'0');
        }
      }
      if (separators >= 2) {
        *Color = EscColor(second);
        *Changed = true;
      }
    }
    skipped += length;
  }
  return skipped;
}

}  // namespace

EFI_STATUS CTextLayout::SetText(const CHAR16 *Text, UINTN Length, const gfx::Paint *PaintIn) {
  // Emptied first, so that every early return below leaves a layout that Draw and CountLines treat
  // as having no text.
  text_.reset();
  length_ = 0;
  given_ = Text;
  givenLength_ = Text != nullptr ? Length : 0;
  Paint = PaintIn;
  if (givenLength_ == 0) return EFI_SUCCESS;
  // StripColorSequences reads a terminated text: the run is terminated in a copy first.
  auto *terminated = static_cast<CHAR16 *>(AllocateZeroPool((givenLength_ + 1) * sizeof(CHAR16)));
  if (terminated == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(terminated, Text, givenLength_ * sizeof(CHAR16));
  CHAR16 *stripped = StripColorSequences(terminated);
  FreeAndClear(&terminated);
  if (stripped == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINTN length = StrLen16(stripped);
  // text_ releases its array with delete[], so the pool block from StripColorSequences is copied,
  // not adopted.
  text_.reset(new (std::nothrow) CHAR16[length + 1]);
  if (text_) {
    std::memcpy(text_.get(), stripped, (length + 1) * sizeof(CHAR16));
    length_ = length;
  }
  FreeAndClear(&stripped);
  return text_ ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

float CTextLayout::LineHeight() const {
  return Paint != nullptr ? Paint->GetTextSize() * SpacingFactor + SpacingExtra : 0;
}

UINTN CTextLayout::BreakLine(const CHAR16 *Text, UINTN Position) const {
  const float width = Rect.Width();
  if (WrapMode == kWrapOneLineChar || WrapMode == kWrapChars) {
    return CountCharsInWidth(Text + Position, Text + length_, *Paint, width);
  }
  return FindLineBreak(Text + Position, Text + length_, *Paint, width);
}

UINTN CTextLayout::CountLines() const {
  if (!(Rect.Width() > 0) || Paint == nullptr || length_ == 0) return 0;
  if (WrapMode == kWrapOneLineWord || WrapMode == kWrapOneLineChar) return 1;
  UINTN lines = 0;
  for (UINTN position = 0; position < length_; ++lines) {
    const UINTN n = BreakLine(text_.get(), position);
    // A line of no units would never advance position and the loop would not end.
    if (n == 0) break;
    position += n;
  }
  return lines;
}

float CTextLayout::GetTextHeight() const { return (float)CountLines() * LineHeight(); }

INT32 CTextLayout::Width(UINT64 From, UINT64 To) const {
  if (To > length_) To = length_;
  if (Paint == nullptr || From >= To) return 0;
  return MeasureTextWidth(text_.get() + From, text_.get() + To, *Paint);
}

// Where a line of the width starts by the paint's alignment: each line is aligned in the
// rectangle on its own, as it is drawn glyph run by glyph run.
float CTextLayout::LineOrigin(float LineWidth) const {
  switch (Paint->GetTextAlign()) {
    case gfx::TextAlign::Center: return Rect.left + (Rect.Width() - LineWidth) / 2;
    case gfx::TextAlign::Right: return Rect.right - LineWidth;
    default: return Rect.left;
  }
}

VOID CTextLayout::Draw(gfx::Canvas &Canvas) {
  lineCount_ = 0;
  currentLine_ = 0;
  if (Paint == nullptr || !(Rect.Width() > 0) || length_ == 0) return;
  // Tabs and line ends become spaces in this copy only; text_ keeps its newlines for the caret
  // tests and the final-newline check. Just the units of a line already broken are changed, so
  // BreakLine still sees the newlines ahead.
  std::unique_ptr<CHAR16[]> work(new (std::nothrow) CHAR16[length_ + 1]);
  if (!work) return;  // no working copy: nothing is drawn
  std::memcpy(work.get(), text_.get(), (length_ + 1) * sizeof(CHAR16));

  gfx::Paint paint = *Paint;
  // LineOrigin already applies the alignment of the caller's paint. Left in force here, it would
  // shift each colour run a second time.
  paint.SetTextAlign(gfx::TextAlign::Left);
  UINT32 color = paint.GetColor();
  const gfx::FontMetrics metrics = paint.GetFontMetrics();
  const float lineHeight = LineHeight();
  float textHeight = lineHeight;
  if (WrapMode == kWrapWords && VerticalAlignment != 0) textHeight = (float)CountLines() * lineHeight;
  float offset = 0;
  // With a height of 100 and three wrapped lines of 24, the offset is 14 when centred and 28 at
  // the bottom.
  if (VerticalAlignment == 1) offset = (Rect.Height() - textHeight) * 0.5f;
  if (VerticalAlignment == 2) offset = Rect.Height() - textHeight;
  float baseline = offset + Rect.top - metrics.ascent;
  const bool breakAtWords = WrapMode == kWrapOneLineWord || WrapMode == kWrapWords;
  const bool oneLine = WrapMode == kWrapOneLineWord || WrapMode == kWrapOneLineChar;

  UINTN position = 0, given = 0;
  bool caretDrawn = false;
  while (position < length_ && lineCount_ < kMaxLines) {
    const UINTN n = BreakLine(work.get(), position);
    if (n == 0) break;
    const UINTN end = position + n;
    const CHAR16 last = work[end - 1];
    // One trailing blank or newline is left out of the aligned width. A blank that ends the whole
    // text still counts, so a caret after a typed space stays on this line.
    const UINTN visibleEnd = (last == u'\n' || (IsTextBlank(last) && end < length_)) ? end - 1 : end;
    if (breakAtWords) {
      for (UINTN i = position; i < end; ++i) {
        if (work[i] == u'\t' || work[i] == u'\r') work[i] = u' ';
      }
      if (last == u'\n') work[end - 1] = u' ';
    }
    const UINTN line = lineCount_++;
    currentLine_ = (UINT16)line;
    // Baselines are cut to whole units, and the next line is stepped from the cut value: 100.5
    // becomes 100, then 124.5 with a line height of 24.5 becomes 124.
    const float lineBaseline = (float)(INT32)baseline;
    lineStarts_[line] = position;
    lineEnds_[line] = visibleEnd;
    baselines_[line] = lineBaseline;
    lineX_[line] = LineOrigin((float)MeasureTextWidth(work.get() + position, work.get() + visibleEnd, paint));
    drawn_[line] = metrics.descent + lineBaseline + metrics.leading > 0;

    // Runs of one colour; the colour sequences of the text as given sit before the units they
    // colour.
    UINTN runStart = position;
    // k runs one past the last unit to flush the final run. In "ab", a sequence for code 31, "cd",
    // the sequence is skipped at k = 2: "ab" is drawn in the old colour and "cd" in the new one. A
    // sequence at a line break is met at the next line's first unit, which keeps given in step.
    for (UINTN k = position; k <= end; ++k) {
      bool changed = false;
      UINT32 next = color;
      if (k < end && given < givenLength_) {
        given += SkipColorSequences(given_ + given, givenLength_ - given, &next, &changed);
        changed = changed && ColorSequences;
      }
      if ((k == end || changed) && k > runStart && drawn_[line]) {
        // The whole prefix is measured, not the runs one by one, since each measurement drops its
        // fraction and the losses would add up.
        const float x = lineX_[line] + (float)MeasureTextWidth(work.get() + position, work.get() + runStart, paint);
        Canvas.DrawText(work.get() + runStart, k - runStart, x, lineBaseline, paint);
      }
      if (k == end || changed) runStart = k;
      if (changed) {
        // Colour and paint live outside the line loop, so a colour carries over to the following
        // lines.
        color = next;
        paint.SetColor(color);
      }
      if (k < end && given < givenLength_) ++given;
    }
    // The first line whose end reaches the index takes the caret. An index just past a dropped
    // blank or newline also lands here, and DrawCaret moves it down.
    if (CaretVisible && !caretDrawn && CaretIndex <= end) {
      DrawCaret(Canvas, line);
      caretDrawn = true;
    }
    position = end;
    if (oneLine) break;
    // The next line starts only when its glyph top lies above the rectangle's bottom.
    const float next = lineBaseline + lineHeight;
    // The ascent is negative: with a bottom of 100 and an ascent of -16, a baseline of 110 still
    // starts a line, while 116 does not.
    if (next + metrics.ascent >= Rect.bottom) break;
    baseline = next;
  }
  // A final newline opens one more, empty, line.
  if (position >= length_ && text_[length_ - 1] == u'\n' && lineCount_ > 0 && lineCount_ < kMaxLines) {
    // There are no glyphs to draw, but the entry gives CaretIndexAtX and NearestCaretIndex a line
    // to work on; both return length_ for it.
    const UINTN line = lineCount_++;
    lineStarts_[line] = length_;
    lineEnds_[line] = length_;
    baselines_[line] = baselines_[line - 1] + (float)(INT32)lineHeight;
    lineX_[line] = LineOrigin(0);
    drawn_[line] = metrics.descent + baselines_[line] + metrics.leading > 0;
  }
}

VOID CTextLayout::DrawCaret(gfx::Canvas &Canvas, UINTN Line) {
  if (!CaretVisible || Paint == nullptr || Line >= lineCount_) return;
  const UINT64 start = LineStart(Line);
  float x = lineX_[Line] + (float)Width(start, CaretIndex);
  float baseline = baselines_[Line];
  const UINTN caret = CaretIndex;
  if (caret > 0 && caret <= length_ && caret == LineEnd(Line) + 1 &&
      (text_[caret - 1] == u'\n' || IsTextBlank(text_[caret - 1]))) {
    // Just after a line that ended in a newline or a blank: the start of the next line.
    const UINTN next = caret < length_ ? BreakLine(text_.get(), caret) : 0;
    x = LineOrigin((float)Width(caret, caret + next));
    baseline += (float)(INT32)LineHeight();
  }
  gfx::Paint paint = *Paint;
  // A mask filter meant for the glyphs would otherwise also apply to the one-unit-wide caret bar.
  paint.SetMaskFilter(std::nullopt);
  Canvas.DrawRect({x, baseline - kCaretHeight, x + 1, baseline}, paint);
}

// Finds the shortest prefix at least X wide, with X counted from the line's start. With units 10
// wide, X = 25 gives 3 units and a width of 30; past the line's end it gives the whole line and a
// width below X.
UINTN CTextLayout::GrowPrefix(UINTN Line, float X, INT32 *PrefixWidth) const {
  const UINT64 start = LineStart(Line), end = LineEnd(Line);
  UINTN n = 0;
  INT32 width = 0;
  while ((float)width < X && start + n < end) {
    ++n;
    width = Width(start, start + n);
  }
  *PrefixWidth = width;
  return n;
}

UINTN CTextLayout::CaretIndexAtX(UINT32 Mode, UINTN Line, float X) const {
  if (Line >= lineCount_) return length_;
  INT32 width = 0;
  const UINT64 start = LineStart(Line);
  const UINTN i = (UINTN)start + GrowPrefix(Line, X, &width);
  if ((float)width == X) return i;
  if (i >= length_ || text_[i] == u'\n') return i;
  // With units 10 wide and X = 25, going down picks the index before the straddled unit (2) and
  // going up the one after it (3).
  if (Mode == kCaretGoingDown && i > start) return i - 1;
  return i;
}

UINTN CTextLayout::NearestCaretIndex(UINTN Line, float X) const {
  if (Line >= lineCount_) return length_;
  INT32 width = 0;
  const UINT64 start = LineStart(Line);
  UINTN n = GrowPrefix(Line, X, &width);
  if (n > 0) {
    const INT32 previous = Width(start, start + n - 1);
    // The nearer edge of the straddled unit wins: with units 10 wide, X = 24 gives 2, and the tie
    // at 25 gives 3. Beyond the line's end the right side is negative, so the end is kept.
    if (X - (float)previous < (float)width - X) --n;
  }
  return (UINTN)start + n;
}

}  // namespace vexo::toolkit
