// The board's resource package reader: a package is the RAW section of the firmware-volume
// file named by its GUID; its images are served only while the package is registered.
#pragma once

#include <uefi/ResourcePackage.h>
#include <uefi/Uefi.h>

#include <cstddef>
#include <vector>

namespace vexo::host {

class Platform;

// The blob of an id in a package's bytes, every offset and size checked against the package;
// false when the package is malformed or has no such id.
bool FindResourceImage(const UINT8 *package, size_t size, UINT16 id, const UINT8 **blob, size_t *blobSize);

class ResourcePackageReader {
 public:
  explicit ResourcePackageReader(Platform &platform);
  ResourcePackageReader(const ResourcePackageReader &) = delete;
  ResourcePackageReader &operator=(const ResourcePackageReader &) = delete;

  RESOURCE_PACKAGE_READER_PROTOCOL *Protocol() { return &protocol_; }
  bool IsRegistered(const EFI_GUID &package) const;

 private:
  struct Package {
    EFI_GUID guid;
    bool registered = false;
    std::vector<UINT8> bytes;  // kept while the reader lives: handed-out blobs point into them
  };

  static EFI_STATUS EFIAPI GetImage(const EFI_GUID *Package, UINT16 Id, VOID **Bytes, UINTN *Size);
  static EFI_STATUS EFIAPI GetIndexedImage(const EFI_GUID *Package, UINT16 Id, UINT32 Group, UINT32 Index,
                                           VOID **Bytes, UINTN *Size);
  static EFI_STATUS EFIAPI RegisterPackage(const EFI_GUID *Package);
  static EFI_STATUS EFIAPI UnregisterPackage(const EFI_GUID *Package);
  static ResourcePackageReader *Current();

  EFI_STATUS Serve(const EFI_GUID *package, UINT16 id, VOID **bytes, UINTN *size);
  Package *Find(const EFI_GUID &package);
  EFI_STATUS ReadPackage(const EFI_GUID &guid, std::vector<UINT8> *bytes);

  Platform &platform_;
  RESOURCE_PACKAGE_READER_PROTOCOL protocol_;
  std::vector<Package> packages_;
};

// Attaches the reader to the platform and installs its protocol on a new handle (once).
EFI_STATUS InstallResourcePackageReader(Platform &platform);

}  // namespace vexo::host
