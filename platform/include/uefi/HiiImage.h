// HII Image protocol (UEFI 2.x, "EFI HII Image Protocol").
#pragma once

#include "HiiFont.h"

// Declares the interface that stores images in a package list and draws them. An image is
// addressed by its list handle and id, or handed over directly as a pixel array. Drawing uses the
// same output descriptor as the font protocol, so text and images can be composed into one bitmap
// or sent to one screen.
inline constexpr EFI_GUID EFI_HII_IMAGE_PROTOCOL_GUID = {
    0x31a6406a, 0x6bdf, 0x4e46, {0xb2, 0xa2, 0xeb, 0xaa, 0x89, 0xc4, 0x09, 0x20}};

// Pixels are held uncompressed at 4 bytes apiece, so a 100 by 50 image needs 20000 bytes behind
// Bitmap.
struct EFI_IMAGE_INPUT {
  UINT32 Flags;  // EFI_IMAGE_TRANSPARENT
  UINT16 Width;
  UINT16 Height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Bitmap;
};
static_assert(sizeof(EFI_IMAGE_INPUT) == 16);

typedef UINT32 EFI_HII_DRAW_FLAGS;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_CLIP = 0x00000001;
// A mask over the two FORCE bits, not a mode of its own: 0x10 | 0x20 is 0x30. Test (flags & mask)
// against the three values below; 0 leaves the choice to the image's own Flags.
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_TRANSPARENT = 0x00000030;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_DEFAULT = 0x00000000;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_FORCE_TRANS = 0x00000010;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_FORCE_OPAQUE = 0x00000020;
// Has the same value as the font protocol's direct-to-screen bit and likewise selects the Screen
// member of the output.
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DIRECT_TO_SCREEN_IMAGE = 0x00000080;

struct EFI_HII_IMAGE_PROTOCOL;

// ImageId is an output here; SetImage takes an existing id and replaces its picture.
typedef EFI_STATUS(EFIAPI *EFI_HII_NEW_IMAGE)(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                              EFI_IMAGE_ID *ImageId, CONST EFI_IMAGE_INPUT *Image);
typedef EFI_STATUS(EFIAPI *EFI_HII_GET_IMAGE)(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                              EFI_IMAGE_ID ImageId, EFI_IMAGE_INPUT *Image);
typedef EFI_STATUS(EFIAPI *EFI_HII_SET_IMAGE)(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                              EFI_IMAGE_ID ImageId, CONST EFI_IMAGE_INPUT *Image);
// As in the font protocol, a NULL *Blt asks for a newly allocated image.
typedef EFI_STATUS(EFIAPI *EFI_HII_DRAW_IMAGE)(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_DRAW_FLAGS Flags,
                                               CONST EFI_IMAGE_INPUT *Image, EFI_IMAGE_OUTPUT **Blt,
                                               UINTN BltX, UINTN BltY);
// Combines GetImage and DrawImage for an image known by its id.
typedef EFI_STATUS(EFIAPI *EFI_HII_DRAW_IMAGE_ID)(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_DRAW_FLAGS Flags,
                                                  EFI_HII_HANDLE PackageList, EFI_IMAGE_ID ImageId,
                                                  EFI_IMAGE_OUTPUT **Blt, UINTN BltX, UINTN BltY);

struct EFI_HII_IMAGE_PROTOCOL {
  EFI_HII_NEW_IMAGE NewImage;
  EFI_HII_GET_IMAGE GetImage;
  EFI_HII_SET_IMAGE SetImage;
  EFI_HII_DRAW_IMAGE DrawImage;
  EFI_HII_DRAW_IMAGE_ID DrawImageId;
};
static_assert(sizeof(EFI_HII_IMAGE_PROTOCOL) == 40);
