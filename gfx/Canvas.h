// A canvas draws into a bitmap: save/restore of matrix and clip, clip rectangles and paths,
// transforms, and shapes, lines, paths, bitmaps and text with a Paint.
#pragma once

#include "gfx/Bitmap.h"
#include "gfx/Geometry.h"
#include "gfx/Matrix.h"
#include "gfx/Paint.h"
#include "gfx/Path.h"

#include <cstddef>
#include <memory>

namespace vexo::gfx {

enum class PointMode { Points, Lines, Polygon };

class Canvas {
 public:
  Canvas();
  explicit Canvas(Bitmap &target);
  ~Canvas();
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  // Draws into the bitmap from now on (its pixels must stay put); resets matrix and clip.
  bool SetTarget(Bitmap &target);
  bool HasTarget() const;
  int Width() const;
  int Height() const;

  int Save();
  void Restore();
  int GetSaveCount() const;
  void RestoreToCount(int count);

  void Translate(float dx, float dy);
  void Scale(float sx, float sy);
  void Rotate(float degrees);
  void Rotate(float degrees, float px, float py);
  void Concat(const Matrix &m);
  void SetMatrix(const Matrix &m);
  void ResetMatrix() { SetMatrix(Matrix::Identity()); }
  Matrix GetMatrix() const;

  // Intersects the clip with the shape under the current matrix.
  void ClipRect(const Rect &r, bool antiAlias = false);
  void ClipPath(const Path &path, bool antiAlias = true);
  // Device bounds of the clip.
  Rect GetClipBounds() const;

  // The device area a blurred draw's layer, or a paint of the whole canvas, is taken from: the
  // target by default. Content drawn in place on a larger target sets its own bounds, so that
  // a blur sees exactly what it would see in a bitmap of the content's size (the area may
  // reach past the target; the result is clipped to the target as always).
  Rect GetLayerBounds() const;
  void SetLayerBounds(const Rect &device);

  // Whole device pixels that the draws since the target was set or the last reset may have
  // touched (a bound, not the exact area; empty when nothing was drawn).
  Rect GetDrawnBounds() const;
  void ResetDrawnBounds();

  // Sets every pixel inside the clip to the colour (replacing what was there).
  void Clear(Color color);
  void DrawColor(Color color, TransferMode mode = TransferMode::SrcOver);
  void DrawPaint(const Paint &paint);

  void DrawRect(const Rect &r, const Paint &paint);
  void DrawRoundRect(const Rect &r, float rx, float ry, const Paint &paint);
  void DrawOval(const Rect &r, const Paint &paint);
  void DrawCircle(float cx, float cy, float radius, const Paint &paint);
  void DrawLine(float x0, float y0, float x1, float y1, const Paint &paint);
  void DrawPoints(PointMode mode, const Point *points, size_t count, const Paint &paint);
  void DrawPath(const Path &path, const Paint &paint);

  // Draws the bitmap (or its src rectangle) scaled into dst; the paint's alpha, filter flag,
  // transfer mode and filters apply. A null paint draws opaque without filtering.
  void DrawBitmap(const Bitmap &bitmap, float x, float y, const Paint *paint = nullptr);
  void DrawBitmapRect(const Bitmap &bitmap, const Rect *src, const Rect &dst, const Paint *paint = nullptr);

  // Draws UTF-16 text with its baseline at y; x is placed by the paint's text alignment.
  void DrawText(const char16_t *text, size_t length, float x, float y, const Paint &paint);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexo::gfx
