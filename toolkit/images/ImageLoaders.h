// Image loading: each reference (a path, a resource id or a firmware-volume file GUID, a block
// of pixels) is decoded once through the decoder factory and kept in its cache. Every loader
// answers the holder's placeholder when it cannot produce its own image (NULL when there is
// no placeholder either); a failed load stores nothing and is tried again next time.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/images/ImageCaches.h"
#include "toolkit/images/ImageRef.h"

namespace vexo::toolkit {

// Created and decoded on the first call.
PlaceholderHolder *GetPlaceholderImage();

// A path of kImagePathKeyBytes bytes or more answers the placeholder.
ImageRef LoadImageByPath(PlaceholderHolder *Holder, const CHAR8 *Path);
// Id 0: the firmware-volume file named by the GUID; any other id: that image of the resource
// package (cached by id alone).
ImageRef LoadImageById(PlaceholderHolder *Holder, const EFI_GUID *PackageGuid, UINTN Unused, UINT16 Id);
// A new Width x Height bitmap of the pixels (rows packed, at most Count bytes copied) stored
// under the key, replacing what was stored there.
ImageRef LoadImageFromPixels(PlaceholderHolder *Holder, const VOID *Pixels, UINTN Count, UINT32 Width, UINT32 Height,
                             const UINT8 *Key);

// The uncached loaders: a new bitmap or NULL.
ImageRef DecodeImageFile(PlaceholderHolder *Holder, const CHAR8 *Path);
ImageRef LoadImageFromFv(PlaceholderHolder *Holder, const EFI_GUID *FileGuid);
ImageRef LoadImageFromResource(PlaceholderHolder *Holder, const EFI_GUID *PackageGuid, UINT16 Id);

}  // namespace vexo::toolkit
