// The cached loaders and the placeholder.
#include "toolkit/images/ImageLoaders.h"

#include "toolkit/ToolkitState.h"

#include <cstring>
#include <new>

namespace vexo::toolkit {
namespace {

constexpr CHAR8 kPlaceholderPath[] = "file://invalid.png";

// Copies the reference, so the answer may be NULL even when a holder exists.
ImageRef Held(const PlaceholderHolder *Holder) { return Holder != nullptr ? Holder->Image : nullptr; }

ImageKey KeyOf(const VOID *Bytes) {
  ImageKey key{};
  std::memcpy(key.Bytes, Bytes, sizeof(key.Bytes));
  return key;
}

// Looks the key up in the cache; a miss loads, and only a success is stored.
template <class Map, class Key, class Load>
ImageRef Cached(Map &Cache, const Key &CacheKey, const PlaceholderHolder *Holder, Load &&LoadImage) {
  // A hit returns without running the loader, so the source is not read again.
  auto hit = Cache.find(CacheKey);
  if (hit != Cache.end()) return hit->second;
  ImageRef image = LoadImage();
  // The placeholder is not stored under the key, which leaves the next request free to load again.
  if (!image) return Held(Holder);
  Cache.emplace(CacheKey, image);
  return image;
}

}  // namespace

PlaceholderHolder *GetPlaceholderImage() {
  // Tests the holder, not its image: after a failed decode the holder stays with an empty Image,
  // and the file is not tried again.
  if (gToolkit.Placeholder) return gToolkit.Placeholder.get();
  gToolkit.Placeholder.reset(new (std::nothrow) PlaceholderHolder());
  if (!gToolkit.Placeholder) return nullptr;
  // No holder is passed, since the placeholder cannot fall back on itself.
  gToolkit.Placeholder->Image = DecodeImageFile(nullptr, kPlaceholderPath);
  return gToolkit.Placeholder.get();
}

ImageRef LoadImageByPath(PlaceholderHolder *Holder, const CHAR8 *Path) {
  if (Path == nullptr) return Held(Holder);
  UINTN length = 0;
  while (length < kImagePathKeyBytes && Path[length] != 0) ++length;
  // The scan stops after 256 bytes, so the longest path accepted has 255 characters and its
  // terminator.
  if (length >= kImagePathKeyBytes) return Held(Holder);
  return Cached(gToolkit.Images.ByPath, std::string(Path, length), Holder,
                [&] { return DecodeImageFile(Holder, Path); });
}

ImageRef LoadImageById(PlaceholderHolder *Holder, const EFI_GUID *PackageGuid, UINTN Unused, UINT16 Id) {
  if (Id != 0) {
    // PackageGuid matters only on a miss; a cached id answers the same image whichever package is
    // asked for.
    return Cached(gToolkit.Images.ById, (UINT32)Id, Holder,
                  [&] { return LoadImageFromResource(Holder, PackageGuid, Id); });
  }
  if (PackageGuid == nullptr) return Held(Holder);
  return Cached(gToolkit.Images.ByGuid, KeyOf(PackageGuid), Holder,
                [&] { return LoadImageFromFv(Holder, PackageGuid); });
}

ImageRef LoadImageFromPixels(PlaceholderHolder *Holder, const VOID *Pixels, UINTN Count, UINT32 Width, UINT32 Height,
                             const UINT8 *Key) {
  if (Pixels == nullptr || Count == 0 || Key == nullptr) return Held(Holder);
  std::shared_ptr<gfx::Bitmap> bitmap(new (std::nothrow) gfx::Bitmap());
  // The bitmap takes int sizes, so larger values are refused before the casts could turn them
  // negative.
  if (!bitmap || Width > 0x7FFFFFFF || Height > 0x7FFFFFFF || !bitmap->Allocate((int)Width, (int)Height)) {
    return Held(Holder);
  }
  // Rows are packed in the caller's block; never more than the bitmap holds is copied.
  const UINTN bytes = Count < bitmap->ByteSize() ? Count : bitmap->ByteSize();
  // When Count is smaller than the bitmap, only its leading bytes are written.
  std::memcpy(bitmap->Pixels(), Pixels, bytes);
  // Assignment rather than emplace, so new pixels replace the old entry. The key shares this map
  // with firmware-volume GUIDs, and an equal 16-byte value would name the same entry.
  gToolkit.Images.ByGuid[KeyOf(Key)] = bitmap;
  return bitmap;
}

}  // namespace vexo::toolkit
