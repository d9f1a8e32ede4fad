// How a shape, bitmap or text is drawn: colour, anti-alias, style and stroke width, transfer
// mode, gradient, blur mask filter, colour-matrix filter, typeface and text size.
#pragma once

#include "gfx/Color.h"
#include "gfx/Filters.h"
#include "gfx/Gradient.h"
#include "gfx/Typeface.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace vexo::gfx {

enum class PaintStyle { Fill, Stroke, StrokeAndFill };
enum class TextAlign { Left, Center, Right };

// Porter-Duff and blend modes between the drawn source and the destination.
enum class TransferMode {
  Clear, Src, Dst, SrcOver, DstOver, SrcIn, DstIn, SrcOut, DstOut, SrcATop, DstATop, Xor, Plus,
  Multiply, Screen, Overlay, Darken, Lighten
};

class Paint {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  uint32_t GetAlpha() const { return ColorA(color_); }
  void SetAlpha(uint32_t a) { color_ = ColorWithAlpha(color_, a > 255 ? 255 : a); }
  bool IsAntiAlias() const { return antiAlias_; }
  void SetAntiAlias(bool on) { antiAlias_ = on; }
  PaintStyle GetStyle() const { return style_; }
  void SetStyle(PaintStyle s) { style_ = s; }
  // 0 strokes a hairline: one device pixel wide whatever the matrix.
  float GetStrokeWidth() const { return strokeWidth_; }
  void SetStrokeWidth(float w) { strokeWidth_ = w < 0 ? 0 : w; }
  TransferMode GetTransferMode() const { return mode_; }
  void SetTransferMode(TransferMode m) { mode_ = m; }
  bool IsFilterBitmap() const { return filterBitmap_; }
  void SetFilterBitmap(bool on) { filterBitmap_ = on; }

  const std::shared_ptr<const Gradient> &GetShader() const { return shader_; }
  void SetShader(std::shared_ptr<const Gradient> s) { shader_ = std::move(s); }
  const std::optional<BlurMaskFilter> &GetMaskFilter() const { return maskFilter_; }
  // A radius of 0 or less makes no filter.
  void SetMaskFilter(std::optional<BlurMaskFilter> f) {
    maskFilter_ = (f && f->radius > 0) ? f : std::nullopt;
  }
  const std::optional<ColorMatrix> &GetColorFilter() const { return colorFilter_; }
  void SetColorFilter(std::optional<ColorMatrix> f) { colorFilter_ = std::move(f); }

  // Null uses Typeface::Default().
  const std::shared_ptr<Typeface> &GetTypeface() const { return typeface_; }
  void SetTypeface(std::shared_ptr<Typeface> t) { typeface_ = std::move(t); }
  float GetTextSize() const { return textSize_; }
  void SetTextSize(float s) { if (s > 0) textSize_ = s; }
  TextAlign GetTextAlign() const { return textAlign_; }
  void SetTextAlign(TextAlign a) { textAlign_ = a; }

  // The glyph cache of the paint's typeface, size and anti-alias; null without any typeface.
  GlyphCache *AttachGlyphCache() const;
  FontMetrics GetFontMetrics() const;
  // Width of UTF-16 text: advances plus the automatic kerning step between glyphs.
  float MeasureText(const char16_t *text, size_t length) const;

 private:
  Color color_ = 0xFF000000;
  bool antiAlias_ = false;
  PaintStyle style_ = PaintStyle::Fill;
  float strokeWidth_ = 0;
  TransferMode mode_ = TransferMode::SrcOver;
  bool filterBitmap_ = false;
  std::shared_ptr<const Gradient> shader_;
  std::optional<BlurMaskFilter> maskFilter_;
  std::optional<ColorMatrix> colorFilter_;
  std::shared_ptr<Typeface> typeface_;
  float textSize_ = 12;
  TextAlign textAlign_ = TextAlign::Left;
};

// The code point at text[*i] (a surrogate pair counts as one); *i moves past it.
char32_t NextCodePoint(const char16_t *text, size_t length, size_t *i);
// Whole-pixel kerning step between two glyphs from their hinting deltas (26.6).
inline int32_t AutoKernStep(int32_t previousRsbDelta, int32_t lsbDelta) {
  return (lsbDelta - previousRsbDelta + 32) >> 6;
}

}  // namespace vexo::gfx
