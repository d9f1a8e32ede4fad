// Drawing a text widget into a bitmap of its own, and writing a bitmap as a PNG when the
// VEXO_SHOT_DIR environment variable names a folder (to look at what a test drew).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/ImageWriters.h"
#include "gfx/Bitmap.h"
#include "gfx/Canvas.h"
#include "toolkit/text/TextWidget.h"

namespace vexo::test {

inline void SaveShot(const gfx::Bitmap &bitmap, const std::string &name) {
  const char *folder = std::getenv("VEXO_SHOT_DIR");
  if (folder == nullptr) return;
  std::vector<uint8_t> rgba;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const gfx::Color c = bitmap.ColorAt(x, y);
      rgba.insert(rgba.end(), {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 24)});
    }
  }
  const std::vector<uint8_t> png = EncodePng(bitmap.Width(), bitmap.Height(), rgba);
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write((const char *)png.data(), (std::streamsize)png.size());
}

// The widget's draw slot on a fresh bitmap of its view's size.
inline gfx::Bitmap DrawWidget(toolkit::CTextWidget &widget) {
  gfx::Bitmap bitmap;
  const toolkit::CView *view = widget.GetView();
  EXPECT_TRUE(bitmap.Allocate(view->GetWidth(), view->GetHeight()));
  gfx::Canvas canvas(bitmap);
  widget.Draw(canvas);
  return bitmap;
}

}  // namespace vexo::test
