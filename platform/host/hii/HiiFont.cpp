// HII Font protocol with the Unifont system font: 8x19 narrow and 16x19 wide cells, the 16
// Unifont rows placed 2 rows below the cell top (1 blank row below), baseline at row 16.
#include <algorithm>
#include <cstring>

#include "lib/Utf16.h"
#include "font/Unifont.h"
#include "hii/HiiHost.h"

namespace vexo::host {
namespace {

// An array rather than a pointer, so sizeof counts the terminator: 8 characters, 16 bytes.
// GetFontInfo sizes and copies the name that way.
constexpr CHAR16 kSystemFontName[] = u"Unifont";
constexpr UINTN kGlyphTop = 2;
// Marks a character in ColumnInfoArray that was not drawn: a line break, a blank dropped at a
// wrap, or a glyph skipped or clipped away.
constexpr UINTN kNoColumn = ~(UINTN)0;
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kDefaultFore = {0xff, 0xff, 0xff, 0};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kDefaultBack = {0, 0, 0, 0};

struct Colors {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL fore = kDefaultFore;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL back = kDefaultBack;
};

// Each colour is taken from info only when its system-colour bit is clear; a set bit, or no info
// at all, keeps the default white on black.
Colors ColorsOf(const EFI_FONT_DISPLAY_INFO *info) {
  Colors c;
  if (info == nullptr) return c;
  if ((info->FontInfoMask & EFI_FONT_INFO_SYS_FORE_COLOR) == 0) c.fore = info->ForegroundColor;
  if ((info->FontInfoMask & EFI_FONT_INFO_SYS_BACK_COLOR) == 0) c.back = info->BackgroundColor;
  return c;
}

bool IsLineBreak(CHAR16 c) { return c == 0x000A || c == 0x000D || c == 0x2028 || c == 0x2029; }

// One glyph given a place in a row. Layout places a glyph only after its null checks, so the
// pointer can be followed without another test.
struct Placed {
  const UnifontGlyph *glyph;
  UINTN index;  // into the string
  UINTN x;      // relative to the line start
  UINTN width;
};

// While a row is being filled, width is also the x of the next glyph, so it must grow with every
// glyph appended.
struct Line {
  std::vector<Placed> glyphs;
  UINTN start = 0;
  UINTN end = 0;  // index of the last character of the row
  UINTN width = 0;
};

// Lays the text out in rows. maxWidth bounds a row when wrapping (0: unbounded).
std::vector<Line> Layout(const CHAR16 *text, EFI_HII_OUT_FLAGS flags, UINTN maxWidth) {
  // Starting with one row keeps back() valid and makes an empty string one cell high.
  std::vector<Line> lines(1);
  const UINTN length = StrLen16(text);
  lines.back().start = 0;
  auto newLine = [&](UINTN nextStart) {
    lines.push_back(Line{});
    lines.back().start = nextStart;
  };
  for (UINTN i = 0; i < length; ++i) {
    const CHAR16 c = text[i];
    if (IsLineBreak(c)) {
      // An ignored break takes no glyph and no width, so the text on both sides of it joins up.
      if (flags & EFI_HII_IGNORE_LINE_BREAK) continue;
      // CR LF counts as one break. Stepping onto the LF makes it the end of this row and starts
      // the next row after the pair.
      if (c == 0x000D && i + 1 < length && text[i + 1] == 0x000A) ++i;
      lines.back().end = i;
      newLine(i + 1);
      continue;
    }
    const UnifontGlyph *g = Glyph(c);
    if (g == nullptr) {
      if (flags & EFI_HII_IGNORE_IF_NO_GLYPH) continue;
      // A missing glyph is drawn as U+FFFD unless the flags ask to skip it; when that is missing
      // too, the character is dropped.
      g = Glyph(0xFFFD);
      if (g == nullptr) continue;
    }
    Line *line = &lines.back();
    // A row that is still empty takes the glyph even if it is wider than maxWidth; otherwise
    // wrapping would add empty rows without getting past it. With maxWidth 40, "ab cde" fills the
    // row up to "d", and "e" (40 + 8) overflows: the first row keeps "ab", and the second starts
    // at index 3 with "cd", to which "e" is added.
    if ((flags & EFI_HII_OUT_FLAG_WRAP) && maxWidth > 0 && line->width + g->width > maxWidth &&
        !line->glyphs.empty()) {
      // Break after the last blank of the row when there is one, else before this character.
      UINTN cut = line->glyphs.size();
      // Searches backwards and stops at index 1, so a blank that opens the row is no break point
      // and the row keeps at least one glyph.
      for (UINTN k = line->glyphs.size(); k-- > 1;) {
        if (text[line->glyphs[k].index] == u' ') {
          cut = k;
          break;
        }
      }
      std::vector<Placed> carry;
      if (cut < line->glyphs.size()) {
        // The blank at cut goes to neither row; only the glyphs after it move down.
        carry.assign(line->glyphs.begin() + (std::ptrdiff_t)cut + 1, line->glyphs.end());
        line->glyphs.resize(cut);
      }
      line->width = line->glyphs.empty() ? 0 : line->glyphs.back().x + line->glyphs.back().width;
      line->end = line->glyphs.empty() ? line->start : line->glyphs.back().index;
      // With nothing carried over, the new row starts at the current character, which has not been
      // placed yet.
      newLine(carry.empty() ? i : carry.front().index);
      // newLine may have reallocated the vector, so the old pointer must not be used after it.
      line = &lines.back();
      for (Placed p : carry) {
        // Carried glyphs are placed again from x 0, since their old positions counted from the
        // start of the previous row.
        p.x = line->width;
        line->width += p.width;
        line->glyphs.push_back(p);
      }
    }
    line->glyphs.push_back(Placed{g, i, line->width, g->width});
    line->width += g->width;
    line->end = i;
  }
  return lines;
}

// Draws one glyph cell into a bitmap of the given stride, clipped to clipW x clipH.
void DrawCell(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *bitmap, UINTN stride, UINTN clipW, UINTN clipH, UINTN x0, UINTN y0,
              const UnifontGlyph &g, const Colors &colors, bool transparent) {
  for (UINTN row = 0; row < HiiHost::kCellHeight; ++row) {
    const UINTN y = y0 + row;
    if (y >= clipH) break;
    // Rows 2 to 17 come from the glyph; rows 0, 1 and 18 have no bits set and show only
    // background.
    const bool inGlyph = row >= kGlyphTop && row < kGlyphTop + kUnifontRows;
    const UINT16 bits = inGlyph ? g.rows[row - kGlyphTop] : 0;
    for (UINTN col = 0; col < g.width; ++col) {
      const UINTN x = x0 + col;
      if (x >= clipW) break;
      // The leftmost pixel is the highest bit of the glyph's width: bit 7 for a narrow glyph, bit
      // 15 for a wide one.
      const bool on = (bits >> (g.width - 1 - col)) & 1;
      if (on) {
        bitmap[y * stride + x] = colors.fore;
      } else if (!transparent) {
        bitmap[y * stride + x] = colors.back;
      }
    }
  }
}

}  // namespace

EFI_STATUS EFIAPI HiiHost::StringToImage(CONST EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                         CONST EFI_STRING String, CONST EFI_FONT_DISPLAY_INFO *StringInfo,
                                         EFI_IMAGE_OUTPUT **Blt, UINTN BltX, UINTN BltY,
                                         EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                         UINTN *ColumnInfoArray) {
  HiiHost *self = Owner(This);
  if (self == nullptr || String == nullptr || Blt == nullptr) return EFI_INVALID_PARAMETER;
  const bool direct = (Flags & EFI_HII_DIRECT_TO_SCREEN) != 0;
  // Drawing to the screen needs the caller's record, as it supplies both the screen protocol and
  // the size to clip to.
  if (direct && *Blt == nullptr) return EFI_INVALID_PARAMETER;
  const bool transparent = (Flags & EFI_HII_OUT_FLAG_TRANSPARENT) != 0;
  const Colors colors = ColorsOf(StringInfo);

  const UINTN targetW = *Blt ? (*Blt)->Width : 0;
  // The room to the right of BltX: an 800 wide target with BltX 700 leaves 100. Without a target
  // it is 0, so rows grow as long as the text between breaks.
  const UINTN maxWidth = *Blt ? (BltX < targetW ? targetW - BltX : 0) : 0;
  // Layout reads 0 as unbounded, so a wrap with no room left is refused here instead of being laid
  // out without a limit.
  if (*Blt && maxWidth == 0 && (Flags & EFI_HII_OUT_FLAG_WRAP)) return EFI_INVALID_PARAMETER;
  std::vector<Line> lines = Layout(String, Flags, maxWidth);

  EFI_IMAGE_OUTPUT *image = *Blt;
  bool allocated = false;
  if (image == nullptr) {
    UINTN w = 0;
    for (const Line &l : lines) w = std::max(w, l.width);
    const UINTN h = lines.size() * kCellHeight;
    // The image record holds 16-bit sizes. At 19 pixels a row, 3449 rows (65531) still fit and
    // 3450 do not.
    if (w > 0xFFFF || h > 0xFFFF) return EFI_OUT_OF_RESOURCES;
    VOID *record = nullptr, *pixels = nullptr;
    // At least one pixel is allocated, so text without any width still gets a bitmap.
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> fill(std::max<UINTN>(w * h, 1),
                                                   transparent ? EFI_GRAPHICS_OUTPUT_BLT_PIXEL{} : colors.back);
    EFI_STATUS status = self->PoolCopy(fill.data(), fill.size() * sizeof(fill[0]), &pixels);
    if (EFI_ERROR(status)) return status;
    EFI_IMAGE_OUTPUT out{(UINT16)w, (UINT16)h, {}};
    out.Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(pixels);
    status = self->PoolCopy(&out, sizeof(out), &record);
    // The pixels are not yet owned by any record, so they must be freed here.
    if (EFI_ERROR(status)) {
      self->FreePool(pixels);
      return status;
    }
    image = static_cast<EFI_IMAGE_OUTPUT *>(record);
    allocated = true;
  }

  // Rows that do not fit at all are dropped; with CLIP_CLEAN_Y so is a partly visible one.
  const UINTN height = image->Height;
  const UINTN width = image->Width;
  // One entry per character without the terminator; ColumnInfoArray must have room for that many.
  std::vector<UINTN> columns(StrLen16(String), kNoColumn);
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> scratch;
  UINTN shown = 0;
  for (UINTN r = 0; r < lines.size(); ++r) {
    const UINTN y0 = BltY + r * kCellHeight;
    if (y0 >= height) break;
    // With BltY 0 and height 40, rows at 0 and 19 fit whole. The row at 38 has 2 visible lines and
    // is drawn only without this flag.
    if ((Flags & EFI_HII_OUT_FLAG_CLIP_CLEAN_Y) && y0 + kCellHeight > height) break;
    ++shown;
    const Line &line = lines[r];
    const UINTN rowH = std::min<UINTN>(kCellHeight, height - y0);
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL *target = nullptr;
    UINTN stride = width, clipW = width, clipH = height, originX = BltX, originY = y0;
    if (direct) {
      // Composes the row off screen, reading the screen first when the background shows through.
      const UINTN rowW = std::min(line.width, width > BltX ? width - BltX : 0);
      // An empty or fully clipped row has nothing to transfer, but it has already been counted in
      // shown and so still gets row info.
      if (rowW == 0) continue;
      scratch.assign(rowW * rowH, colors.back);
      EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = image->Image.Screen;
      if (transparent) {
        // The delta of 0 here and in the write below means tightly packed buffer rows, which holds
        // because scratch is exactly rowW wide.
        gop->Blt(gop, scratch.data(), EfiBltVideoToBltBuffer, BltX, y0, 0, 0, rowW, rowH, 0);
      }
      target = scratch.data();
      // From here the row is drawn in scratch coordinates; BltX and y0 come back only in the final
      // transfer to the screen.
      stride = clipW = rowW;
      clipH = rowH;
      originX = 0;
      originY = 0;
    } else {
      target = image->Image.Bitmap;
    }
    for (const Placed &p : line.glyphs) {
      const UINTN x = originX + p.x;
      if (x >= clipW) break;
      // Stopping is enough, as later glyphs start further right and cannot fit either.
      if ((Flags & EFI_HII_OUT_FLAG_CLIP_CLEAN_X) && x + p.width > clipW) break;
      DrawCell(target, stride, clipW, clipH, x, originY, *p.glyph, colors, transparent);
      // Columns are relative to the row start, without BltX. A partly clipped glyph still gets
      // one.
      columns[p.index] = p.x;
    }
    if (direct) {
      EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = image->Image.Screen;
      gop->Blt(gop, scratch.data(), EfiBltBufferToVideo, 0, 0, BltX, y0, clipW, clipH, 0);
    }
  }

  if (ColumnInfoArray != nullptr) std::copy(columns.begin(), columns.end(), ColumnInfoArray);
  if (RowInfoArraySize != nullptr) *RowInfoArraySize = shown;
  if (RowInfoArray != nullptr) {
    *RowInfoArray = nullptr;
    if (shown > 0) {
      std::vector<EFI_HII_ROW_INFO> rows;
      // The loop above stops at the first row it drops, so the shown rows are exactly the first
      // ones in lines.
      for (UINTN r = 0; r < shown; ++r) {
        rows.push_back({lines[r].start, lines[r].end, kCellHeight, lines[r].width, kBaseline});
      }
      VOID *copy = nullptr;
      EFI_STATUS status = self->PoolCopy(rows.data(), rows.size() * sizeof(rows[0]), &copy);
      if (EFI_ERROR(status)) {
        // Only an image made by this call is freed; one passed in stays with the caller.
        if (allocated) {
          self->FreePool(image->Image.Bitmap);
          self->FreePool(image);
        }
        return status;
      }
      *RowInfoArray = static_cast<EFI_HII_ROW_INFO *>(copy);
    }
  }
  *Blt = image;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::StringIdToImage(CONST EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                           EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, CONST CHAR8 *Language,
                                           CONST EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt,
                                           UINTN BltX, UINTN BltY, EFI_HII_ROW_INFO **RowInfoArray,
                                           UINTN *RowInfoArraySize, UINTN *ColumnInfoArray) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Blt == nullptr) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  // Without a language the list's first language is used.
  std::string language = Language ? Language : "";
  if (language.empty()) {
    for (const Package &p : list->packages) {
      if (p.strings) {
        // The language field can hold several entries separated by semicolons; the first is used,
        // or the whole field when there is no semicolon.
        language = p.strings->language.substr(0, p.strings->language.find(';'));
        break;
      }
    }
  }
  std::u16string text;
  EFI_STATUS status = self->LookupString(PackageList, StringId, language.c_str(), &text);
  if (EFI_ERROR(status)) return status;
  // The local text only has to live through this call, since the results are pool copies. Passing
  // the host's own font protocol lets Owner find the same host again.
  return StringToImage(&self->font_.protocol, Flags, text.data(), StringInfo, Blt, BltX, BltY, RowInfoArray,
                       RowInfoArraySize, ColumnInfoArray);
}

EFI_STATUS EFIAPI HiiHost::GetGlyph(CONST EFI_HII_FONT_PROTOCOL *This, CHAR16 Char,
                                    CONST EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt, UINTN *Baseline) {
  HiiHost *self = Owner(This);
  // The image is always newly allocated, so a caller's existing one is refused rather than
  // overwritten.
  if (self == nullptr || Blt == nullptr || *Blt != nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS result = EFI_SUCCESS;
  const UnifontGlyph *g = Glyph(Char);
  if (g == nullptr) {
    g = Glyph(0xFFFD);
    // This is a warning, not an error: the caller still receives the replacement glyph's image. It
    // is kept apart from status so that the later allocations do not overwrite it.
    result = EFI_WARN_UNKNOWN_GLYPH;
    if (g == nullptr) return EFI_NOT_FOUND;
  }
  const Colors colors = ColorsOf(StringInfo);
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels(g->width * kCellHeight, colors.back);
  DrawCell(pixels.data(), g->width, g->width, kCellHeight, 0, 0, *g, colors, false);
  VOID *bitmap = nullptr, *record = nullptr;
  EFI_STATUS status = self->PoolCopy(pixels.data(), pixels.size() * sizeof(pixels[0]), &bitmap);
  if (EFI_ERROR(status)) return status;
  EFI_IMAGE_OUTPUT out{g->width, (UINT16)kCellHeight, {}};
  out.Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(bitmap);
  status = self->PoolCopy(&out, sizeof(out), &record);
  if (EFI_ERROR(status)) {
    self->FreePool(bitmap);
    return status;
  }
  *Blt = static_cast<EFI_IMAGE_OUTPUT *>(record);
  if (Baseline) *Baseline = kBaseline;
  return result;
}

// One font exists: the system font. A request for another named font, size or style that
// may not be substituted finds nothing.
EFI_STATUS EFIAPI HiiHost::GetFontInfo(CONST EFI_HII_FONT_PROTOCOL *This, EFI_FONT_HANDLE *FontHandle,
                                       CONST EFI_FONT_DISPLAY_INFO *StringInfoIn,
                                       EFI_FONT_DISPLAY_INFO **StringInfoOut, CONST EFI_STRING String) {
  // Only the address matters, as a non-null handle for the one font. A null handle starts the
  // enumeration, and passing the returned one back ends it.
  static const UINT8 kHandleTag = 0;
  HiiHost *self = Owner(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  if (FontHandle != nullptr && *FontHandle != nullptr) return EFI_NOT_FOUND;  // past the only font
  if (StringInfoIn != nullptr) {
    const EFI_FONT_INFO_MASK mask = StringInfoIn->FontInfoMask;
    // Name, size and style are tested separately: a mask bit that allows substitution skips its
    // own test, otherwise the value must match the system font exactly.
    const bool anyFont = mask & (EFI_FONT_INFO_SYS_FONT | EFI_FONT_INFO_ANY_FONT);
    if (!anyFont && StrCmp16(StringInfoIn->FontInfo.FontName, kSystemFontName) != 0) return EFI_NOT_FOUND;
    const bool anySize = mask & (EFI_FONT_INFO_SYS_SIZE | EFI_FONT_INFO_ANY_SIZE | EFI_FONT_INFO_RESIZE);
    if (!anySize && StringInfoIn->FontInfo.FontSize != kCellHeight) return EFI_NOT_FOUND;
    const bool anyStyle = mask & (EFI_FONT_INFO_SYS_STYLE | EFI_FONT_INFO_ANY_STYLE | EFI_FONT_INFO_RESTYLE);
    if (!anyStyle && StringInfoIn->FontInfo.FontStyle != EFI_HII_FONT_STYLE_NORMAL) return EFI_NOT_FOUND;
  }
  if (String != nullptr) {
    // No replacement glyph is accepted here, unlike in Layout: one character without its own glyph
    // fails the request.
    for (const CHAR16 *c = String; *c; ++c) {
      if (Glyph(*c) == nullptr) return EFI_NOT_FOUND;
    }
  }
  if (StringInfoOut != nullptr) {
    // The structure ends in a variable-length name, so the size is the offset of that name plus
    // the 16 bytes copied into it.
    std::vector<UINT8> info(offsetof(EFI_FONT_DISPLAY_INFO, FontInfo.FontName) + sizeof(kSystemFontName));
    EFI_FONT_DISPLAY_INFO head{};
    const Colors colors = ColorsOf(StringInfoIn);
    head.ForegroundColor = colors.fore;
    head.BackgroundColor = colors.back;
    head.FontInfoMask = StringInfoIn ? StringInfoIn->FontInfoMask : EFI_FONT_INFO_SYS_FONT;
    head.FontInfo.FontStyle = EFI_HII_FONT_STYLE_NORMAL;
    head.FontInfo.FontSize = (UINT16)kCellHeight;
    std::memcpy(info.data(), &head, offsetof(EFI_FONT_DISPLAY_INFO, FontInfo.FontName));
    std::memcpy(info.data() + offsetof(EFI_FONT_DISPLAY_INFO, FontInfo.FontName), kSystemFontName,
                sizeof(kSystemFontName));
    VOID *copy = nullptr;
    EFI_STATUS status = self->PoolCopy(info.data(), info.size(), &copy);
    if (EFI_ERROR(status)) return status;
    *StringInfoOut = static_cast<EFI_FONT_DISPLAY_INFO *>(copy);
  }
  // Set last, so a failed allocation leaves the caller's handle as it was.
  if (FontHandle != nullptr) *FontHandle = (EFI_FONT_HANDLE)&kHandleTag;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
