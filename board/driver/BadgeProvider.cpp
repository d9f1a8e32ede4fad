/*
 * Offers one badge image through the OEM badging protocol. Installation draws and encodes the
 * bitmap once and attaches the provider to the platform; GetBadge then hands out copies of it. A
 * consumer starts with instance 0 and calls again until it gets EFI_NOT_FOUND.
 */
#include "board/driver/BadgeProvider.h"

#include <cstring>
#include <memory>
#include <vector>

#include "board/driver/BadgeArt.h"

namespace vexo::board {
namespace {

struct BadgeProvider;
struct BadgeInstance {
  EFI_OEM_BADGING_PROTOCOL protocol;  // first: This points here
  BadgeProvider *owner;
};

struct BadgeProvider {
  BadgeInstance instance{};
  EFI_BOOT_SERVICES *bs = nullptr;
  std::vector<UINT8> bmp;
  EFI_HANDLE handle = nullptr;
};

// Instance 0 is the badge; every later instance ends the list.
EFI_STATUS EFIAPI GetBadge(EFI_OEM_BADGING_PROTOCOL *This, UINT32 *Instance, EFI_BADGING_FORMAT *Format,
                           UINT8 **ImageData, UINTN *ImageSize, EFI_BADGING_DISPLAY_ATTRIBUTE *Attribute,
                           UINTN *CoordinateX, UINTN *CoordinateY) {
  if (This == nullptr || Instance == nullptr || Format == nullptr || ImageData == nullptr || ImageSize == nullptr ||
      Attribute == nullptr || CoordinateX == nullptr || CoordinateY == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The cast holds only while protocol is the first member of BadgeInstance.
  BadgeProvider *provider = reinterpret_cast<BadgeInstance *>(This)->owner;
  if (*Instance != 0) return EFI_NOT_FOUND;
  VOID *copy = nullptr;
  // Each call gives out its own pool copy, so a caller that frees it leaves the provider's bitmap
  // intact.
  EFI_STATUS status = provider->bs->AllocatePool(EfiBootServicesData, provider->bmp.size(), &copy);
  if (EFI_ERROR(status)) return status;
  std::memcpy(copy, provider->bmp.data(), provider->bmp.size());
  *ImageData = static_cast<UINT8 *>(copy);
  *ImageSize = provider->bmp.size();
  *Format = EfiBadgingFormatBMP;
  *Attribute = EfiBadgingDisplayAttributeRightBottom;
  *CoordinateX = kBadgeMargin;
  *CoordinateY = kBadgeMargin;
  // Moves the caller on to instance 1, which ends the list on its next call. A failed allocation
  // returns earlier and leaves the number as it was.
  ++*Instance;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallBadgeProvider(host::Platform &platform) {
  if (platform.Find<BadgeProvider>() != nullptr) return EFI_SUCCESS;
  auto owned = std::make_unique<BadgeProvider>();
  // The owner pointer stays valid after the move into Attach, because moving a unique_ptr does not
  // move the object it holds.
  owned->instance = {{GetBadge}, owned.get()};
  owned->bs = platform.BootServices();
  owned->bmp = EncodeBmp24(DrawBadge());
  BadgeProvider &provider = platform.Attach(std::move(owned));
  EFI_GUID guid = EFI_OEM_BADGING_PROTOCOL_GUID;
  return provider.bs->InstallProtocolInterface(&provider.handle, &guid, EFI_NATIVE_INTERFACE, &provider.instance.protocol);
}

}  // namespace vexo::board
