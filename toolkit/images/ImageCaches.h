// The three image caches: by path, by resource id and by 16-byte key (firmware-volume file
// GUIDs and pixel images). Entries are never removed; a replaced entry only drops the cache's
// reference, so a view keeps drawing the bitmap it holds.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/images/ImageRef.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace vexo::toolkit {

// Path keys are held in a 256-byte field: longer paths are refused.
inline constexpr UINTN kImagePathKeyBytes = 256;

struct ImageKey {
  UINT8 Bytes[16];
  bool operator==(const ImageKey &other) const { return std::memcmp(Bytes, other.Bytes, sizeof(Bytes)) == 0; }
};

struct ImageKeyHash {
  size_t operator()(const ImageKey &key) const {
    UINT64 a, b;
    std::memcpy(&a, key.Bytes, 8);
    std::memcpy(&b, key.Bytes + 8, 8);
    return std::hash<UINT64>()(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};

struct ImageCaches {
  std::unordered_map<std::string, ImageRef> ByPath;
  std::unordered_map<UINT32, ImageRef> ById;
  std::unordered_map<ImageKey, ImageRef, ImageKeyHash> ByGuid;
};

// What every loader answers when it cannot produce its own image: the bitmap decoded from
// "file://invalid.png", or none when no volume has that file.
struct PlaceholderHolder {
  ImageRef Image;
};

}  // namespace vexo::toolkit
