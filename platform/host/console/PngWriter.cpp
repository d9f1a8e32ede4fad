/*
 * Streams a frame buffer to libpng one row at a time through a single RGB row buffer, and turns
 * libpng's jump-style errors and stdio failures into a false result with a reason.
 */
#include "console/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace vexo::host {

bool WritePng(const FrameBuffer &screen, const std::string &path, std::string *error) {
  auto fail = [error](const std::string &why) {
    if (error != nullptr) *error = why;
    return false;
  };
  // Checked before fopen, so an empty screen neither creates nor truncates a file.
  if (screen.Width() == 0 || screen.Height() == 0) return fail("empty frame buffer");
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return fail("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return fail("libpng: out of memory");
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, so the vector is whole when an error jumps back and is freed by the
  // normal return.
  std::vector<png_byte> row(static_cast<size_t>(screen.Width()) * 3);
  // No error handler was given, so a libpng error in any call below lands here with a nonzero
  // setjmp result.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail("libpng: write failed for " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, screen.Width(), screen.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (UINT32 y = 0; y < screen.Height(); ++y) {
    const auto *src = screen.Row(y);
    for (UINT32 x = 0; x < screen.Width(); ++x) {
      row[x * 3] = src[x].Red;
      row[x * 3 + 1] = src[x].Green;
      row[x * 3 + 2] = src[x].Blue;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing forces out what stdio still buffers, so a full disk is reported here; the result of
  // the later fclose is not seen.
  return std::fflush(file.get()) == 0 || fail("cannot write " + path);
}

}  // namespace vexo::host
