// HII package lists and packages (UEFI 2.x, chapter 33 "HII Protocols" / "Package Types"):
// package headers, string packages and their string blocks, simple and full font packages,
// image packages, keyboard layouts and the device-path package.
#pragma once

#include "Guid.h"
#include "Tables.h"

// Defines the binary layout of HII resource data. A package list is a header followed by packages,
// and a package's own header gives its type and the distance to the next one. String, font and
// image packages then hold a stream of blocks that is read from the start, because ids and
// character codes are not stored but counted while walking. The structs are byte-packed and many
// end in a one-element array that stands for data of variable length, so their sizeof is not the
// size of a real record.
typedef VOID *EFI_HII_HANDLE;
typedef CHAR16 *EFI_STRING;
// The id types are all aliases of UINT16, so the compiler won't notice a string id passed where a
// form id is expected. Id 0 means no string.
typedef UINT16 EFI_STRING_ID;
typedef UINT16 EFI_IMAGE_ID;
typedef UINT16 EFI_FORM_ID;
typedef UINT16 EFI_QUESTION_ID;
typedef UINT16 EFI_DEFAULT_ID;
typedef UINT16 EFI_VARSTORE_ID;
typedef UINT16 EFI_ANIMATION_ID;
typedef UINT32 EFI_HII_FONT_STYLE;

#pragma pack(push, 1)

// The packages follow directly. PackageLength covers them too, so it is the limit for a walk
// through the list.
struct EFI_HII_PACKAGE_LIST_HEADER {
  EFI_GUID PackageListGuid;
  UINT32 PackageLength;  // header included
};
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

// 24 bits limit one package to 16,777,215 bytes. A Length below 4 can't be valid and would stall a
// walk that advances by it.
struct EFI_HII_PACKAGE_HEADER {
  UINT32 Length : 24;  // header included
  UINT32 Type : 8;
};
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

#pragma pack(pop)

// A wildcard for searches and notifications, not the type of a stored package.
inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_ALL = 0x00;
inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_GUID = 0x01;
inline constexpr UINT8 EFI_HII_PACKAGE_FORMS = 0x02;
inline constexpr UINT8 EFI_HII_PACKAGE_STRINGS = 0x04;
inline constexpr UINT8 EFI_HII_PACKAGE_FONTS = 0x05;
inline constexpr UINT8 EFI_HII_PACKAGE_IMAGES = 0x06;
inline constexpr UINT8 EFI_HII_PACKAGE_SIMPLE_FONTS = 0x07;
inline constexpr UINT8 EFI_HII_PACKAGE_DEVICE_PATH = 0x08;
inline constexpr UINT8 EFI_HII_PACKAGE_KEYBOARD_LAYOUT = 0x09;
inline constexpr UINT8 EFI_HII_PACKAGE_ANIMATIONS = 0x0A;
// Closes a package list; it is just a header, with Length 4.
inline constexpr UINT8 EFI_HII_PACKAGE_END = 0xDF;
// The system range includes both ends, 0xE0 and 0xFF.
inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_SYSTEM_BEGIN = 0xE0;
inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_SYSTEM_END = 0xFF;

// Reads a package header from unaligned bytes (length and type share one little-endian word).
inline UINT32 HiiPackageLength(const void *header) {
  // Single bytes are read because a package may start at an odd address. The bytes 2E 00 00 04
  // give length 46 here and type 4 in HiiPackageType.
  const UINT8 *p = static_cast<const UINT8 *>(header);
  return (UINT32)p[0] | (UINT32)p[1] << 8 | (UINT32)p[2] << 16;
}
inline UINT8 HiiPackageType(const void *header) { return static_cast<const UINT8 *>(header)[3]; }
// Rewrites all four bytes. Length must fit 24 bits, since the top byte is dropped: 0x01000004
// would be stored as 4.
inline void SetHiiPackageHeader(void *header, UINT32 length, UINT8 type) {
  UINT8 *p = static_cast<UINT8 *>(header);
  p[0] = (UINT8)length;
  p[1] = (UINT8)(length >> 8);
  p[2] = (UINT8)(length >> 16);
  p[3] = type;
}

#pragma pack(push, 1)

// ---- GUID package ----
struct EFI_HII_GUID_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  // Identifies the format of the data that follows, which only code knowing this GUID can
  // interpret.
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_HII_GUID_PACKAGE_HDR) == 20);

// ---- Form package (IFR follows the header; see Ifr.h) ----
struct EFI_HII_FORM_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
};

// ---- Device path package (a device path follows the header) ----
struct EFI_HII_DEVICE_PATH_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
};

// ---- String package ----
struct EFI_HII_STRING_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  // Size of this header with the full language code: for "en-US" with its NUL it is 46 + 6 = 52.
  UINT32 HdrSize;
  // Distance from the package start to the first string block; use this instead of sizeof to find
  // the blocks.
  UINT32 StringInfoOffset;
  // Initial window positions for decoding the SCSU-compressed strings of this package.
  CHAR16 LanguageWindow[16];
  // Id of the string, in this same package, that holds the readable name of the language.
  EFI_STRING_ID LanguageName;
  CHAR8 Language[1];  // ASCII RFC 4646 code, NUL terminated
};
// 4 + 4 + 4 + 32 + 2 bytes come before Language; sizeof is one more because of the placeholder
// character.
inline constexpr UINTN EFI_HII_STRING_PACKAGE_FIXED_SIZE = 46;  // up to Language
static_assert(sizeof(EFI_HII_STRING_PACKAGE_HDR) == EFI_HII_STRING_PACKAGE_FIXED_SIZE + 1);
static_assert(offsetof(EFI_HII_STRING_PACKAGE_HDR, LanguageName) == 44);

// The common first byte of a string block. A reader starts with id 1 and looks at BlockType to
// learn how long the block is and how many ids it uses up.
struct EFI_HII_STRING_BLOCK {
  UINT8 BlockType;
};

#pragma pack(pop)

// String block types (SIBT).
inline constexpr UINT8 EFI_HII_SIBT_END = 0x00;
// The eight text codes are built from 0x10 with +1 for a font id, +2 for several strings and +4
// for UCS-2 text. So 0x17 is several UCS-2 strings with a font.
inline constexpr UINT8 EFI_HII_SIBT_STRING_SCSU = 0x10;
inline constexpr UINT8 EFI_HII_SIBT_STRING_SCSU_FONT = 0x11;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_SCSU = 0x12;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_SCSU_FONT = 0x13;
inline constexpr UINT8 EFI_HII_SIBT_STRING_UCS2 = 0x14;
inline constexpr UINT8 EFI_HII_SIBT_STRING_UCS2_FONT = 0x15;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_UCS2 = 0x16;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_UCS2_FONT = 0x17;
// Gives the current id the same text as another id.
inline constexpr UINT8 EFI_HII_SIBT_DUPLICATE = 0x20;
// The digit in SKIP names the bytes in the count, not the code order: SKIP2 is 0x21 and SKIP1 is
// 0x22.
inline constexpr UINT8 EFI_HII_SIBT_SKIP2 = 0x21;
inline constexpr UINT8 EFI_HII_SIBT_SKIP1 = 0x22;
// The EXT digit is the width of the length field. Since the length is stored, a reader can step
// over an extension whose BlockType2 it doesn't know.
inline constexpr UINT8 EFI_HII_SIBT_EXT1 = 0x30;
inline constexpr UINT8 EFI_HII_SIBT_EXT2 = 0x31;
inline constexpr UINT8 EFI_HII_SIBT_EXT4 = 0x32;
// Appears as the BlockType2 of an EXT2 block, not as a first byte.
inline constexpr UINT8 EFI_HII_SIBT_FONT = 0x40;

#pragma pack(push, 1)

struct EFI_HII_SIBT_END_BLOCK {
  EFI_HII_STRING_BLOCK Header;
};
// The text runs to its NUL, so "AB" makes a block of 1 + 3 * 2 = 7 bytes. StringText starts at
// offset 1 and is therefore unaligned.
struct EFI_HII_SIBT_STRING_UCS2_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  CHAR16 StringText[1];
};
struct EFI_HII_SIBT_STRING_UCS2_FONT_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  // Refers to the FontId of a font block in the same package.
  UINT8 FontIdentifier;
  CHAR16 StringText[1];
};
// StringCount strings lie back to back, each with its own NUL, and take consecutive ids. The end
// is found only by scanning all of them.
struct EFI_HII_SIBT_STRINGS_UCS2_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT16 StringCount;
  CHAR16 StringText[1];
};
struct EFI_HII_SIBT_STRINGS_UCS2_FONT_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 FontIdentifier;
  UINT16 StringCount;
  CHAR16 StringText[1];
};
// SCSU text is a byte sequence with a one-byte NUL, so its length in bytes is not a count of
// characters.
struct EFI_HII_SIBT_STRING_SCSU_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 StringText[1];
};
struct EFI_HII_SIBT_STRING_SCSU_FONT_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 FontIdentifier;
  UINT8 StringText[1];
};
struct EFI_HII_SIBT_STRINGS_SCSU_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT16 StringCount;
  UINT8 StringText[1];
};
struct EFI_HII_SIBT_STRINGS_SCSU_FONT_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 FontIdentifier;
  UINT16 StringCount;
  UINT8 StringText[1];
};
// Uses one id of its own; StringId names the string whose text is reused.
struct EFI_HII_SIBT_DUPLICATE_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  EFI_STRING_ID StringId;
};
static_assert(sizeof(EFI_HII_SIBT_DUPLICATE_BLOCK) == 3);
// Advances the current id without defining strings: at id 10, a SkipCount of 5 makes the next
// string 15. One byte allows at most 255.
struct EFI_HII_SIBT_SKIP1_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 SkipCount;
};
// Same as SKIP1 for gaps of up to 65535 ids.
struct EFI_HII_SIBT_SKIP2_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT16 SkipCount;
};
static_assert(sizeof(EFI_HII_SIBT_SKIP2_BLOCK) == 3);
struct EFI_HII_SIBT_EXT1_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 BlockType2;
  UINT8 Length;  // whole block
};
// Length counts the 4 bytes of this header as well, as in the other two EXT forms.
struct EFI_HII_SIBT_EXT2_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 BlockType2;
  UINT16 Length;
};
struct EFI_HII_SIBT_EXT4_BLOCK {
  EFI_HII_STRING_BLOCK Header;
  UINT8 BlockType2;
  UINT32 Length;
};
// One byte of type, one of subtype and an unaligned 4-byte length.
static_assert(sizeof(EFI_HII_SIBT_EXT4_BLOCK) == 6);
// An EXT2 block of type EFI_HII_SIBT_FONT: names the font that FontIdentifier stands for.
struct EFI_HII_SIBT_FONT_BLOCK {
  // Its Length must include the font name and the NUL, because a reader skips the block by that
  // value.
  EFI_HII_SIBT_EXT2_BLOCK Header;
  UINT8 FontId;
  UINT16 FontSize;
  EFI_HII_FONT_STYLE FontStyle;
  CHAR16 FontName[1];
};
// 4 bytes of EXT2 header, then 1 + 2 + 4 bytes for id, size and style.
static_assert(offsetof(EFI_HII_SIBT_FONT_BLOCK, FontName) == 11);

#pragma pack(pop)

// ---- Font styles and font information ----
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_NORMAL = 0x00000000;
// Styles are bits: bold italic is 1 | 2 = 3. NORMAL is 0, so compare with it instead of testing it
// as a bit.
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_BOLD = 0x00000001;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_ITALIC = 0x00000002;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_EMBOSS = 0x00010000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_OUTLINE = 0x00020000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_SHADOW = 0x00040000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_UNDERLINE = 0x00080000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_DBL_UNDER = 0x00100000;

#pragma pack(push, 1)
// FontName continues past the struct to its NUL; allocate 6 bytes plus the name, not sizeof.
struct EFI_FONT_INFO {
  EFI_HII_FONT_STYLE FontStyle;
  UINT16 FontSize;  // character cell height in pixels
  CHAR16 FontName[1];
};
static_assert(offsetof(EFI_FONT_INFO, FontName) == 6);
#pragma pack(pop)

// ---- Simple font package ----
inline constexpr UINTN EFI_GLYPH_HEIGHT = 19;
// Eight pixels fit one byte, so a glyph column needs one byte for a row.
inline constexpr UINTN EFI_GLYPH_WIDTH = 8;

// A non-spacing glyph is drawn over its neighbour without advancing the position, as for accents.
inline constexpr UINT8 EFI_GLYPH_NON_SPACING = 0x01;
inline constexpr UINT8 EFI_GLYPH_WIDE = 0x02;

#pragma pack(push, 1)
// The character code is stored with the glyph, so unlike the block-based fonts no counting is
// needed to identify it. Size: 2 + 1 + 19.
struct EFI_NARROW_GLYPH {
  CHAR16 UnicodeWeight;
  UINT8 Attributes;
  UINT8 GlyphCol1[EFI_GLYPH_HEIGHT];
};
static_assert(sizeof(EFI_NARROW_GLYPH) == 22);

// Two 8-pixel columns side by side, the left one first, make a cell 16 pixels wide.
struct EFI_WIDE_GLYPH {
  CHAR16 UnicodeWeight;
  UINT8 Attributes;
  UINT8 GlyphCol1[EFI_GLYPH_HEIGHT];
  UINT8 GlyphCol2[EFI_GLYPH_HEIGHT];
  // Brings 2 + 1 + 38 = 41 bytes up to the fixed record size of 44.
  UINT8 Pad[3];
};
static_assert(sizeof(EFI_WIDE_GLYPH) == 44);

// The wide glyphs start right after the narrow ones, at 8 + 22 * NumberOfNarrowGlyphs: with 95
// narrow glyphs, at byte 2098.
struct EFI_HII_SIMPLE_FONT_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  UINT16 NumberOfNarrowGlyphs;
  UINT16 NumberOfWideGlyphs;
  // EFI_NARROW_GLYPH NarrowGlyphs[]; EFI_WIDE_GLYPH WideGlyphs[];
};
static_assert(sizeof(EFI_HII_SIMPLE_FONT_PACKAGE_HDR) == 8);

// ---- Font package ----
struct EFI_HII_GLYPH_INFO {
  // Width and Height size the bitmap. The offsets place it relative to the baseline origin and may
  // be negative, and AdvanceX moves to the next character independently of Width.
  UINT16 Width;
  UINT16 Height;
  INT16 OffsetX;
  INT16 OffsetY;
  INT16 AdvanceX;
};
static_assert(sizeof(EFI_HII_GLYPH_INFO) == 10);

struct EFI_HII_FONT_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  // Covers the header with the whole family name, so it varies between fonts.
  UINT32 HdrSize;
  // Counted from the package start, like StringInfoOffset in a string package.
  UINT32 GlyphBlockOffset;
  EFI_HII_GLYPH_INFO Cell;
  EFI_HII_FONT_STYLE FontStyle;
  CHAR16 FontFamily[1];
};
// 4 + 4 + 4 bytes, a 10-byte cell and a 4-byte style.
static_assert(offsetof(EFI_HII_FONT_PACKAGE_HDR, FontFamily) == 26);

// Glyph blocks work like string blocks, but the running number is a character code that starts at
// 1.
struct EFI_HII_GLYPH_BLOCK {
  UINT8 BlockType;
};
#pragma pack(pop)

// Glyph block types (GIBT).
inline constexpr UINT8 EFI_HII_GIBT_END = 0x00;
// The plain forms carry their own cell measurements; the DEFAULT forms omit them and rely on the
// current default cell.
inline constexpr UINT8 EFI_HII_GIBT_GLYPH = 0x10;
inline constexpr UINT8 EFI_HII_GIBT_GLYPHS = 0x11;
inline constexpr UINT8 EFI_HII_GIBT_GLYPH_DEFAULT = 0x12;
inline constexpr UINT8 EFI_HII_GIBT_GLYPHS_DEFAULT = 0x13;
inline constexpr UINT8 EFI_HII_GIBT_GLYPH_VARIABILITY = 0x14;
inline constexpr UINT8 EFI_HII_GIBT_DUPLICATE = 0x20;
inline constexpr UINT8 EFI_HII_GIBT_SKIP2 = 0x21;
inline constexpr UINT8 EFI_HII_GIBT_SKIP1 = 0x22;
inline constexpr UINT8 EFI_HII_GIBT_DEFAULTS = 0x23;
inline constexpr UINT8 EFI_HII_GIBT_EXT1 = 0x30;
inline constexpr UINT8 EFI_HII_GIBT_EXT2 = 0x31;
inline constexpr UINT8 EFI_HII_GIBT_EXT4 = 0x32;

#pragma pack(push, 1)
// Changes the default cell for the blocks after it and defines no character itself, so it must not
// be skipped while walking.
struct EFI_HII_GIBT_DEFAULTS_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  EFI_HII_GLYPH_INFO Cell;
};
struct EFI_HII_GIBT_GLYPH_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  EFI_HII_GLYPH_INFO Cell;
  // A row takes (Width + 7) / 8 bytes: a glyph 10 wide and 19 high has 2 * 19 = 38 bytes.
  UINT8 BitmapData[1];  // rows padded to whole bytes
};
// Count bitmaps of the same cell size follow one another and belong to consecutive characters.
struct EFI_HII_GIBT_GLYPHS_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  EFI_HII_GLYPH_INFO Cell;
  UINT16 Count;
  UINT8 BitmapData[1];
};
// The bitmap length can't be told from this block alone; it comes from the default cell in force.
struct EFI_HII_GIBT_GLYPH_DEFAULT_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  UINT8 BitmapData[1];
};
struct EFI_HII_GIBT_GLYPHS_DEFAULT_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  UINT16 Count;
  UINT8 BitmapData[1];
};
struct EFI_HII_GIBT_DUPLICATE_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  // The character whose glyph is reused for the current one.
  CHAR16 CharValue;
};
// Steps over characters that the font lacks, as the skip blocks of strings do with ids.
struct EFI_HII_GIBT_SKIP1_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  UINT8 SkipCount;
};
struct EFI_HII_GIBT_SKIP2_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  UINT16 SkipCount;
};
// The EXT forms repeat the layout used for strings, with Length covering the block from BlockType
// on.
struct EFI_HII_GIBT_EXT1_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  UINT8 BlockType2;
  UINT8 Length;
};
struct EFI_HII_GIBT_EXT2_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  UINT8 BlockType2;
  UINT16 Length;
};
struct EFI_HII_GIBT_EXT4_BLOCK {
  EFI_HII_GLYPH_BLOCK Header;
  UINT8 BlockType2;
  UINT32 Length;
};
#pragma pack(pop)

// ---- Image package ----
#pragma pack(push, 1)
struct EFI_HII_IMAGE_PACKAGE_HDR {
  // The two offsets make images and palettes independent of their order in the package; check for
  // 0 before following one.
  EFI_HII_PACKAGE_HEADER Header;
  UINT32 ImageInfoOffset;    // from the package start to the first image block, 0 when none
  UINT32 PaletteInfoOffset;  // from the package start to the palette information, 0 when none
};
static_assert(sizeof(EFI_HII_IMAGE_PACKAGE_HDR) == 12);

// Image ids are counted along the blocks, starting at 1, in the way string ids are.
struct EFI_HII_IMAGE_BLOCK {
  UINT8 BlockType;
};
#pragma pack(pop)

// Image block types (IIBT).
inline constexpr UINT8 EFI_HII_IIBT_END = 0x00;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_1BIT = 0x10;
// A _TRANS code is its plain code plus one and has the same block layout; only the transparency
// differs.
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_1BIT_TRANS = 0x11;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_4BIT = 0x12;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_4BIT_TRANS = 0x13;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_8BIT = 0x14;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_8BIT_TRANS = 0x15;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_24BIT = 0x16;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_24BIT_TRANS = 0x17;
// JPEG and PNG blocks hold a complete encoded picture that needs a decoder before it can be drawn.
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_JPEG = 0x18;
inline constexpr UINT8 EFI_HII_IIBT_IMAGE_PNG = 0x19;
inline constexpr UINT8 EFI_HII_IIBT_DUPLICATE = 0x20;
inline constexpr UINT8 EFI_HII_IIBT_SKIP2 = 0x21;
inline constexpr UINT8 EFI_HII_IIBT_SKIP1 = 0x22;
inline constexpr UINT8 EFI_HII_IIBT_EXT1 = 0x30;
inline constexpr UINT8 EFI_HII_IIBT_EXT2 = 0x31;
inline constexpr UINT8 EFI_HII_IIBT_EXT4 = 0x32;

// Also the bit used in EFI_IMAGE_INPUT.Flags, although that field is 32 bits wide.
inline constexpr UINT8 EFI_IMAGE_TRANSPARENT = 0x01;

#pragma pack(push, 1)
// Blue comes first, and there is no fourth byte as in a blt pixel, so rows must be converted pixel
// by pixel and can't be copied.
struct EFI_HII_RGB_PIXEL {
  UINT8 b;
  UINT8 g;
  UINT8 r;
};
static_assert(sizeof(EFI_HII_RGB_PIXEL) == 3);

// Data takes (Width + 7) / 8 * Height bytes, as rows are padded to whole bytes: 10 by 3 pixels
// need 6.
struct EFI_HII_IIBT_IMAGE_1BIT_BASE {
  UINT16 Width;
  UINT16 Height;
  UINT8 Data[1];
};
struct EFI_HII_IIBT_IMAGE_1BIT_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  // Chooses one of the package's palettes; the pixel values are then indexes into it.
  UINT8 PaletteIndex;
  EFI_HII_IIBT_IMAGE_1BIT_BASE Bitmap;
};
// Two pixels share a byte, and an odd width wastes half a byte per row: 5 by 3 pixels need 3 * 3 =
// 9.
struct EFI_HII_IIBT_IMAGE_4BIT_BASE {
  UINT16 Width;
  UINT16 Height;
  UINT8 Data[1];
};
struct EFI_HII_IIBT_IMAGE_4BIT_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT8 PaletteIndex;
  EFI_HII_IIBT_IMAGE_4BIT_BASE Bitmap;
};
// One byte per pixel, so Data is simply Width * Height bytes.
struct EFI_HII_IIBT_IMAGE_8BIT_BASE {
  UINT16 Width;
  UINT16 Height;
  UINT8 Data[1];
};
struct EFI_HII_IIBT_IMAGE_8BIT_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT8 PaletteIndex;
  EFI_HII_IIBT_IMAGE_8BIT_BASE Bitmap;
};
// Holds colours directly and needs no palette; the data is 3 * Width * Height bytes.
struct EFI_HII_IIBT_IMAGE_24BIT_BASE {
  UINT16 Width;
  UINT16 Height;
  EFI_HII_RGB_PIXEL Bitmap[1];
};
struct EFI_HII_IIBT_IMAGE_24BIT_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  EFI_HII_IIBT_IMAGE_24BIT_BASE Bitmap;
};
// One type byte and two 16-bit sizes precede the pixels.
static_assert(offsetof(EFI_HII_IIBT_IMAGE_24BIT_BLOCK, Bitmap.Bitmap) == 5);
struct EFI_HII_IIBT_JPEG_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  // Counts only the encoded data, so the next block begins 5 + Size bytes after this one.
  UINT32 Size;
  UINT8 Data[1];
};
struct EFI_HII_IIBT_PNG_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT32 Size;
  UINT8 Data[1];
};
// Makes the current id show the picture of another id.
struct EFI_HII_IIBT_DUPLICATE_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  EFI_IMAGE_ID ImageId;
};
// Leaves ids without an image; the next image gets the current id plus SkipCount.
struct EFI_HII_IIBT_SKIP1_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT8 SkipCount;
};
struct EFI_HII_IIBT_SKIP2_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT16 SkipCount;
};
struct EFI_HII_IIBT_EXT1_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT8 BlockType2;
  UINT8 Length;
};
// An unknown extension is passed by advancing Length bytes from the block's first byte.
struct EFI_HII_IIBT_EXT2_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT8 BlockType2;
  UINT16 Length;
};
struct EFI_HII_IIBT_EXT4_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
  UINT8 BlockType2;
  UINT32 Length;
};
struct EFI_HII_IIBT_END_BLOCK {
  EFI_HII_IMAGE_BLOCK Header;
};

// The palettes follow without an index. As their sizes differ, reaching a later one means stepping
// through those before it.
struct EFI_HII_IMAGE_PALETTE_INFO_HEADER {
  UINT16 PaletteCount;
};
struct EFI_HII_IMAGE_PALETTE_INFO {
  // A byte count, not a colour count: 16 colours give 48, and the next palette starts 2 + 48 bytes
  // further on.
  UINT16 PaletteSize;  // bytes of PaletteValue
  EFI_HII_RGB_PIXEL PaletteValue[1];
};
#pragma pack(pop)

// ---- Keyboard layout package ----
enum EFI_KEY : UINT32 {
  // Values are assigned by position from 0 and are stored in layouts, so inserting or moving a
  // name would change the meaning of the keys after it. The names give a position on the keyboard,
  // not the character printed there.
  EfiKeyLCtrl, EfiKeyA0, EfiKeyLAlt, EfiKeySpaceBar, EfiKeyA2, EfiKeyA3, EfiKeyA4, EfiKeyRCtrl,
  EfiKeyLeftArrow, EfiKeyDownArrow, EfiKeyRightArrow, EfiKeyZero, EfiKeyPeriod, EfiKeyEnter,
  EfiKeyLShift, EfiKeyB0, EfiKeyB1, EfiKeyB2, EfiKeyB3, EfiKeyB4, EfiKeyB5, EfiKeyB6, EfiKeyB7,
  EfiKeyB8, EfiKeyB9, EfiKeyB10, EfiKeyRShift, EfiKeyUpArrow, EfiKeyOne, EfiKeyTwo, EfiKeyThree,
  EfiKeyCapsLock, EfiKeyC1, EfiKeyC2, EfiKeyC3, EfiKeyC4, EfiKeyC5, EfiKeyC6, EfiKeyC7, EfiKeyC8,
  EfiKeyC9, EfiKeyC10, EfiKeyC11, EfiKeyC12, EfiKeyFour, EfiKeyFive, EfiKeySix, EfiKeyPlus,
  EfiKeyTab, EfiKeyD1, EfiKeyD2, EfiKeyD3, EfiKeyD4, EfiKeyD5, EfiKeyD6, EfiKeyD7, EfiKeyD8,
  EfiKeyD9, EfiKeyD10, EfiKeyD11, EfiKeyD12, EfiKeyD13, EfiKeyDel, EfiKeyEnd, EfiKeyPgDn,
  EfiKeySeven, EfiKeyEight, EfiKeyNine, EfiKeyE0, EfiKeyE1, EfiKeyE2, EfiKeyE3, EfiKeyE4,
  EfiKeyE5, EfiKeyE6, EfiKeyE7, EfiKeyE8, EfiKeyE9, EfiKeyE10, EfiKeyE11, EfiKeyE12,
  EfiKeyBackSpace, EfiKeyIns, EfiKeyHome, EfiKeyPgUp, EfiKeyNLck, EfiKeySlash, EfiKeyAsterisk,
  EfiKeyMinus, EfiKeyEsc, EfiKeyF1, EfiKeyF2, EfiKeyF3, EfiKeyF4, EfiKeyF5, EfiKeyF6, EfiKeyF7,
  EfiKeyF8, EfiKeyF9, EfiKeyF10, EfiKeyF11, EfiKeyF12, EfiKeyPrint, EfiKeySLck, EfiKeyPause
};

#pragma pack(push, 1)
// Maps one physical key to the characters it yields plain, with Shift, with AltGr and with both.
struct EFI_KEY_DESCRIPTOR {
  EFI_KEY Key;
  CHAR16 Unicode;
  CHAR16 ShiftedUnicode;
  CHAR16 AltGrUnicode;
  CHAR16 ShiftedAltGrUnicode;
  // A single code from the modifier list below, not a set of bits.
  UINT16 Modifier;
  // Bits from the EFI_AFFECTED_BY list, which tell which shift or lock states change this key's
  // output.
  UINT16 AffectedAttribute;
};
static_assert(sizeof(EFI_KEY_DESCRIPTOR) == 16);

// A layout: its header, then DescriptorCount descriptors, then a UINT16 count of
// descriptions, each {CHAR16 Language[3], CHAR16 Space, CHAR16 Description[]} (UEFI layout).
struct EFI_HII_KEYBOARD_LAYOUT {
  // Length of the entire layout with descriptors and descriptions; adding it leads to the next
  // layout in the package.
  UINT16 LayoutLength;
  EFI_GUID Guid;
  // Distance from the layout start to the description count. With 100 descriptors of 16 bytes that
  // is 23 + 1600 = 1623.
  UINT32 LayoutDescriptorStringOffset;
  // One byte, so a layout holds at most 255 keys.
  UINT8 DescriptorCount;
  // EFI_KEY_DESCRIPTOR Descriptors[];
};
// 2 + 16 + 4 + 1 bytes; the odd size leaves the descriptors unaligned.
static_assert(sizeof(EFI_HII_KEYBOARD_LAYOUT) == 23);

struct EFI_HII_KEYBOARD_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  // Layouts differ in length, so they can't be indexed like an array; walk them by LayoutLength.
  UINT16 LayoutCount;
  // EFI_HII_KEYBOARD_LAYOUT Layout[];
};
static_assert(sizeof(EFI_HII_KEYBOARD_PACKAGE_HDR) == 6);
#pragma pack(pop)

// Key modifiers of EFI_KEY_DESCRIPTOR.Modifier.
inline constexpr UINT16 EFI_NULL_MODIFIER = 0x0000;
// These are consecutive codes: 3 is left Alt, not both Control keys. Compare with ==, not with &.
inline constexpr UINT16 EFI_LEFT_CONTROL_MODIFIER = 0x0001;
inline constexpr UINT16 EFI_RIGHT_CONTROL_MODIFIER = 0x0002;
inline constexpr UINT16 EFI_LEFT_ALT_MODIFIER = 0x0003;
inline constexpr UINT16 EFI_RIGHT_ALT_MODIFIER = 0x0004;
inline constexpr UINT16 EFI_ALT_GR_MODIFIER = 0x0005;
inline constexpr UINT16 EFI_INSERT_MODIFIER = 0x0006;
inline constexpr UINT16 EFI_DELETE_MODIFIER = 0x0007;
inline constexpr UINT16 EFI_PAGE_DOWN_MODIFIER = 0x0008;
inline constexpr UINT16 EFI_PAGE_UP_MODIFIER = 0x0009;
inline constexpr UINT16 EFI_HOME_MODIFIER = 0x000A;
inline constexpr UINT16 EFI_END_MODIFIER = 0x000B;
inline constexpr UINT16 EFI_LEFT_SHIFT_MODIFIER = 0x000C;
inline constexpr UINT16 EFI_RIGHT_SHIFT_MODIFIER = 0x000D;
inline constexpr UINT16 EFI_CAPS_LOCK_MODIFIER = 0x000E;
inline constexpr UINT16 EFI_NUM_LOCK_MODIFIER = 0x000F;
inline constexpr UINT16 EFI_LEFT_ARROW_MODIFIER = 0x0010;
inline constexpr UINT16 EFI_RIGHT_ARROW_MODIFIER = 0x0011;
inline constexpr UINT16 EFI_DOWN_ARROW_MODIFIER = 0x0012;
inline constexpr UINT16 EFI_UP_ARROW_MODIFIER = 0x0013;
inline constexpr UINT16 EFI_NS_KEY_MODIFIER = 0x0014;
inline constexpr UINT16 EFI_NS_KEY_DEPENDENCY_MODIFIER = 0x0015;
// The function keys count up from here, so F12 is 0x16 + 11 = 0x21, just below the print key's
// 0x22.
inline constexpr UINT16 EFI_FUNCTION_KEY_ONE_MODIFIER = 0x0016;
inline constexpr UINT16 EFI_PRINT_MODIFIER = 0x0022;
inline constexpr UINT16 EFI_SYS_REQUEST_MODIFIER = 0x0023;
inline constexpr UINT16 EFI_SCROLL_LOCK_MODIFIER = 0x0024;
inline constexpr UINT16 EFI_PAUSE_MODIFIER = 0x0025;
inline constexpr UINT16 EFI_BREAK_MODIFIER = 0x0026;

// Unlike the modifiers, these are bits and may be combined: a letter key usually has 1 | 2 = 3.
inline constexpr UINT16 EFI_AFFECTED_BY_STANDARD_SHIFT = 0x0001;
inline constexpr UINT16 EFI_AFFECTED_BY_CAPS_LOCK = 0x0002;
inline constexpr UINT16 EFI_AFFECTED_BY_NUM_LOCK = 0x0004;

// Raised (as an event group) when the current keyboard layout changes.
inline constexpr EFI_GUID EFI_HII_SET_KEYBOARD_LAYOUT_EVENT_GUID = {
    0x14982a4f, 0xb0ed, 0x45b8, {0xa8, 0x11, 0x5a, 0x7a, 0x9b, 0xc2, 0x32, 0xdf}};
