/*
 * Makes test images in memory: a computed RGB picture, JPEG and PNG files written by libjpeg and
 * libpng, and BMP files put together byte by byte. The JPEG writer exposes sampling, table slots,
 * component ids, progressive mode and restart rows, so decoders can be tried on unusual but valid
 * streams. DecodeJpegOracle reads a JPEG back with libjpeg, as a reference to compare another
 * decoder with. Pictures are passed as tightly packed rows, top row first; the BMP writer does its
 * own padding and flipping.
 */
#include "gfx/ImageWriters.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace vexo::test {

RgbImage MakeTestPicture(int width, int height) {
  RgbImage img{width, height, std::vector<uint8_t>((size_t)width * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t *p = &img.rgb[((size_t)y * width + x) * 3];
      // Red runs from 0 to 255 across the width. The max keeps a picture one pixel wide from
      // dividing by zero.
      p[0] = (uint8_t)(x * 255 / std::max(width - 1, 1));
      p[1] = (uint8_t)(y * 255 / std::max(height - 1, 1));
      // The sine keeps blue between 28 and 228, so the cast can't wrap.
      p[2] = (uint8_t)(128 + 100 * std::sin((x + y) / 9.0));
    }
  return img;
}

std::vector<uint8_t> EncodeJpeg(const RgbImage &image, const JpegOptions &o) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before the create call, which may already report errors.
  // libjpeg's standard handler ends the process on a fatal error, so there is no status to check.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // A null buffer with size 0 makes libjpeg allocate and grow the output with malloc, which is why
  // it is released with std::free below.
  unsigned char *out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = (JDIMENSION)image.width;
  c.image_height = (JDIMENSION)image.height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and overwrites the other settings, so all adjustments
  // come after it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, o.quality, TRUE);
  if (o.grayscale) {
    // Leaves a single component, so the settings for three components below don't apply.
    jpeg_set_colorspace(&c, JCS_GRAYSCALE);
  } else {
    c.comp_info[0].h_samp_factor = o.lumaH;
    c.comp_info[0].v_samp_factor = o.lumaV;
    // With chroma fixed at 1 x 1, the luma factors alone set the subsampling: 2 x 2 luma means one
    // chroma sample for four pixels.
    c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
    c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
    // The defaults fill slots 0 and 1 only, and a component that refers to an empty slot is an
    // error. Slot 2 gets values from 14 to 35 and slot 3 from 17 to 38, so mixing up the tables
    // changes the picture; the scale of 100 keeps them as they are.
    for (int slot = 2; slot < 4; ++slot) {
      unsigned int table[64];
      for (int i = 0; i < 64; ++i) table[i] = (unsigned int)(8 + slot * 3 + i / 3);
      jpeg_add_quant_table(&c, slot, table, 100, TRUE);
    }
    for (int i = 0; i < 3; ++i) {
      // A negative option keeps libjpeg's own choice for that component.
      if (o.quantSlot[i] >= 0) c.comp_info[i].quant_tbl_no = o.quantSlot[i];
      if (o.huffmanSlot[i] >= 0) c.comp_info[i].dc_tbl_no = c.comp_info[i].ac_tbl_no = o.huffmanSlot[i];
      // libjpeg has standard Huffman tables for slots 0 and 1. Tables in higher slots must be
      // computed from the image, which this option turns on.
      if (o.huffmanSlot[i] > 1) c.optimize_coding = TRUE;
      if (o.componentId[i] >= 0) c.comp_info[i].component_id = o.componentId[i];
    }
  }
  // Builds the scan script from the components, so the colour space must be final by now.
  if (o.progressive) jpeg_simple_progression(&c);
  c.restart_in_rows = o.restartRows;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // The cast drops const because the API takes a mutable row, though compressing only reads it.
    JSAMPROW row = (JSAMPROW)&image.rgb[(size_t)c.next_scanline * image.width * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The size is final only after jpeg_finish_compress, and the bytes must be copied before the
  // buffer is freed.
  std::vector<uint8_t> bytes(out, out + outSize);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

RgbImage DecodeJpegOracle(const std::vector<uint8_t> &jpeg) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), (unsigned long)jpeg.size());
  jpeg_read_header(&d, TRUE);
  // Belongs between reading the header, which sets defaults, and starting, which fixes the output
  // format and dimensions.
  d.out_color_space = JCS_RGB;
  d.do_fancy_upsampling = FALSE;  // chroma replicated per 2 x 2 pixels, as the driver does
  jpeg_start_decompress(&d);
  RgbImage img{(int)d.output_width, (int)d.output_height, {}};
  img.rgb.resize((size_t)img.width * img.height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &img.rgb[(size_t)d.output_scanline * img.width * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return img;
}

namespace {
// The io pointer is the output vector handed to png_set_write_fn, and libpng calls this once for
// each piece it writes.
void PngWrite(png_structp png, png_bytep data, png_size_t len) {
  auto *out = (std::vector<uint8_t> *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + len);
}
void PngFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t> &rgba, bool palette) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, where they become an exception.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write");
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  std::vector<std::vector<uint8_t>> rows(height);
  if (palette) {
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    std::vector<uint32_t> seen;
    for (int y = 0; y < height; ++y) {
      rows[y].resize(width);
      for (int x = 0; x < width; ++x) {
        const uint8_t *p = &rgba[((size_t)y * width + x) * 4];
        // Alpha is part of the key, so one colour at two opacities gets two palette entries.
        uint32_t key = (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
        size_t i = 0;
        while (i < seen.size() && seen[i] != key) ++i;
        if (i == seen.size()) {
          seen.push_back(key);
          // Colours and alphas grow together, so one index serves both the PLTE and the tRNS
          // chunk.
          colors.push_back({p[0], p[1], p[2]});
          alphas.push_back(p[3]);
        }
        // Indices are one byte wide, so a palette image may have at most 256 different RGBA
        // values.
        rows[y][x] = (uint8_t)i;
      }
    }
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colors.data(), (int)colors.size());
    png_set_tRNS(png, info, alphas.data(), (int)alphas.size(), nullptr);
  } else {
    for (int y = 0; y < height; ++y)
      rows[y].assign(rgba.begin() + (ptrdiff_t)y * width * 4, rgba.begin() + (ptrdiff_t)(y + 1) * width * 4);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
  }
  std::vector<png_bytep> ptrs;
  // The pointers refer into the rows, which must not be resized until the image is written.
  for (auto &r : rows) ptrs.push_back(r.data());
  png_write_info(png, info);
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeBmp(int width, int height, int bpp, const std::vector<uint8_t> &pixels,
                               const std::vector<uint32_t> &palette) {
  // Rows are rounded up to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
  // 12 bytes.
  size_t rowBytes = (((size_t)width * bpp + 31) / 32) * 4;
  size_t paletteBytes = palette.size() * 4;
  size_t offset = 54 + paletteBytes;
  // Zero filling supplies the row padding and the header fields not set below, among them
  // compression. The |= for packed pixels relies on it too.
  std::vector<uint8_t> f(offset + rowBytes * height, 0);
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) f[at + i] = (uint8_t)(v >> (8 * i)); };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, (uint32_t)f.size());
  put32(10, (uint32_t)offset);
  put32(14, 40);
  put32(18, (uint32_t)width);
  // A positive height means that rows are stored bottom to top.
  put32(22, (uint32_t)height);
  f[26] = 1;
  f[28] = (uint8_t)bpp;
  put32(46, (uint32_t)palette.size());
  for (size_t i = 0; i < palette.size(); ++i) put32(54 + i * 4, palette[i] & 0xFFFFFF);  // B, G, R, 0
  int bytesPerPixel = bpp >= 8 ? bpp / 8 : 0;
  for (int y = 0; y < height; ++y) {
    // The top row goes to the end of the file: with height 2, y = 0 is stored second.
    uint8_t *row = &f[offset + rowBytes * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      if (bpp < 8) {
        int perByte = 8 / bpp;
        // The leftmost pixel takes the highest bits: at 4 bits x = 0 is shifted by 4 and x = 1 by
        // 0. An index too large for the depth would spill into its neighbour.
        row[x / perByte] |= (uint8_t)(pixels[(size_t)y * width + x] << (8 - bpp * (x % perByte + 1)));
      } else {
        std::memcpy(row + (size_t)x * bytesPerPixel, &pixels[((size_t)y * width + x) * bytesPerPixel], bytesPerPixel);
      }
    }
  }
  return f;
}

}  // namespace vexo::test
