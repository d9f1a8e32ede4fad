// OEM badging protocol (framework): the board's further boot-screen images, one per call.
#pragma once

#include "Tables.h"

inline constexpr EFI_GUID EFI_OEM_BADGING_PROTOCOL_GUID = {
    0x170e13c0, 0xbf1b, 0x4218, {0x87, 0x1d, 0x2a, 0xbd, 0xc6, 0xf8, 0x87, 0xbc}};

enum EFI_BADGING_FORMAT : UINT32 {
  EfiBadgingFormatBMP,
  EfiBadgingFormatJPEG,
  EfiBadgingFormatTIFF,
  EfiBadgingFormatGIF,
  EfiBadgingFormatUnknown
};

// The placement of a badge on the screen (the boot screen's placement modes 0-9).
enum EFI_BADGING_DISPLAY_ATTRIBUTE : UINT32 {
  EfiBadgingDisplayAttributeLeftTop,
  EfiBadgingDisplayAttributeCenterTop,
  EfiBadgingDisplayAttributeRightTop,
  EfiBadgingDisplayAttributeCenterRight,
  EfiBadgingDisplayAttributeRightBottom,
  EfiBadgingDisplayAttributeCenterBottom,
  EfiBadgingDisplayAttributeLeftBottom,
  EfiBadgingDisplayAttributeCenterLeft,
  EfiBadgingDisplayAttributeCenter,
  EfiBadgingDisplayAttributeCustomized
};

struct EFI_OEM_BADGING_PROTOCOL;

// Instance counts the images handed out; the image is a new pool block the caller frees.
// An error ends the list.
typedef EFI_STATUS(EFIAPI *EFI_BADGING_GET_IMAGE)(EFI_OEM_BADGING_PROTOCOL *This, UINT32 *Instance,
                                                  EFI_BADGING_FORMAT *Format, UINT8 **ImageData, UINTN *ImageSize,
                                                  EFI_BADGING_DISPLAY_ATTRIBUTE *Attribute, UINTN *CoordinateX,
                                                  UINTN *CoordinateY);

struct EFI_OEM_BADGING_PROTOCOL {
  EFI_BADGING_GET_IMAGE GetImage;
};
