/*
 * Serves images out of resource packages held in memory. RegisterPackage loads a package from a
 * firmware volume on first use and marks it registered; the two image calls then go through Serve,
 * which finds the package and has FindResourceImage locate the blob. The protocol functions get no
 * instance pointer, so they take the reader from the current Platform and answer EFI_NOT_READY
 * without one. Unregistering only clears a flag, so blobs handed out earlier stay valid.
 */
#include "resource/ResourcePackageReader.h"

#include <uefi/FirmwareVolume2.h>

#include <cstring>
#include <memory>

#include "Platform.h"

namespace vexo::host {

bool FindResourceImage(const UINT8 *package, size_t size, UINT16 id, const UINT8 **blob, size_t *blobSize) {
  RESOURCE_PACKAGE_HEADER header;
  if (package == nullptr || size < sizeof(header)) return false;
  // Copied out rather than cast, because the package bytes need not be aligned for the header.
  std::memcpy(&header, package, sizeof(header));
  if (header.Signature != RESOURCE_PACKAGE_SIGNATURE || header.Version != RESOURCE_PACKAGE_VERSION ||
      header.EntryCount > RESOURCE_PACKAGE_MAX_ENTRIES || header.PackageSize > size) {
    return false;
  }
  // The whole table must lie inside the package before an entry is read from it.
  const size_t tableEnd = sizeof(header) + (size_t)header.EntryCount * sizeof(RESOURCE_PACKAGE_ENTRY);
  if (tableEnd > header.PackageSize) return false;
  for (UINT16 i = 0; i < header.EntryCount; ++i) {
    RESOURCE_PACKAGE_ENTRY entry;
    std::memcpy(&entry, package + sizeof(header) + (size_t)i * sizeof(entry), sizeof(entry));
    if (entry.Id != id) continue;
    // Offset is bounded before the subtraction, which could otherwise wrap: with PackageSize 1000
    // and Offset 990, Size may be at most 10. A bad entry ends the search, even if a later one has
    // the same id.
    if (entry.Offset < tableEnd || entry.Size == 0 || entry.Offset > header.PackageSize ||
        entry.Size > header.PackageSize - entry.Offset) {
      return false;
    }
    *blob = package + entry.Offset;
    *blobSize = entry.Size;
    return true;
  }
  return false;
}

ResourcePackageReader::ResourcePackageReader(Platform &platform) : platform_(platform), protocol_{} {
  protocol_.Revision = 1;
  protocol_.GetImage = GetImage;
  protocol_.GetIndexedImage = GetIndexedImage;
  protocol_.RegisterPackage = RegisterPackage;
  protocol_.UnregisterPackage = UnregisterPackage;
}

bool ResourcePackageReader::IsRegistered(const EFI_GUID &package) const {
  for (const Package &p : packages_) {
    // An unregistered package stays in the list, so being found is not enough.
    if (p.guid == package) return p.registered;
  }
  return false;
}

ResourcePackageReader *ResourcePackageReader::Current() {
  Platform *platform = Platform::Current();
  return platform != nullptr ? platform->Find<ResourcePackageReader>() : nullptr;
}

// The pointer holds only until packages_ next grows.
ResourcePackageReader::Package *ResourcePackageReader::Find(const EFI_GUID &package) {
  for (Package &p : packages_) {
    if (p.guid == package) return &p;
  }
  return nullptr;
}

// The first volume that has the file gives its RAW section.
EFI_STATUS ResourcePackageReader::ReadPackage(const EFI_GUID &guid, std::vector<UINT8> *bytes) {
  EFI_BOOT_SERVICES *bs = platform_.BootServices();
  EFI_GUID fvGuid = EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  EFI_STATUS status = bs->LocateHandleBuffer(ByProtocol, &fvGuid, nullptr, &count, &handles);
  if (EFI_ERROR(status)) return EFI_NOT_FOUND;
  status = EFI_NOT_FOUND;
  for (UINTN i = 0; i < count; ++i) {
    EFI_FIRMWARE_VOLUME2_PROTOCOL *fv = nullptr;
    if (EFI_ERROR(bs->HandleProtocol(handles[i], &fvGuid, (VOID **)&fv))) continue;
    // A null buffer makes ReadSection allocate one from pool, which is freed below once the bytes
    // are copied.
    VOID *buffer = nullptr;
    UINTN size = 0;
    UINT32 authentication = 0;
    if (EFI_ERROR(fv->ReadSection(fv, &guid, EFI_SECTION_RAW, 0, &buffer, &size, &authentication))) continue;
    bytes->assign((const UINT8 *)buffer, (const UINT8 *)buffer + size);
    bs->FreePool(buffer);
    status = EFI_SUCCESS;
    break;
  }
  bs->FreePool(handles);
  return status;
}

// With valid arguments the outputs are cleared first, so a failed lookup leaves null and 0. On
// success the pointer leads into the package's own bytes, not to a copy.
EFI_STATUS ResourcePackageReader::Serve(const EFI_GUID *package, UINT16 id, VOID **bytes, UINTN *size) {
  if (package == nullptr || bytes == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  *bytes = nullptr;
  *size = 0;
  Package *p = Find(*package);
  if (p == nullptr || !p->registered) return EFI_NOT_FOUND;
  const UINT8 *blob = nullptr;
  size_t blobSize = 0;
  if (!FindResourceImage(p->bytes.data(), p->bytes.size(), id, &blob, &blobSize)) return EFI_NOT_FOUND;
  *bytes = const_cast<UINT8 *>(blob);
  *size = blobSize;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ResourcePackageReader::GetImage(const EFI_GUID *Package, UINT16 Id, VOID **Bytes, UINTN *Size) {
  ResourcePackageReader *reader = Current();
  return reader == nullptr ? EFI_NOT_READY : reader->Serve(Package, Id, Bytes, Size);
}

// The frame runs are 30 images long; the frame answered is the run's first id plus Index.
EFI_STATUS EFIAPI ResourcePackageReader::GetIndexedImage(const EFI_GUID *Package, UINT16 Id, UINT32 Group,
                                                         UINT32 Index, VOID **Bytes, UINTN *Size) {
  constexpr UINT32 kRunLength = 30;
  ResourcePackageReader *reader = Current();
  if (reader == nullptr) return EFI_NOT_READY;
  // An Index above Id is refused because the subtraction below would wrap.
  if (Index >= kRunLength || Index > Id) return EFI_INVALID_PARAMETER;
  const UINT32 first = (UINT32)Id - Index;
  return reader->Serve(Package, (UINT16)(first + Index), Bytes, Size);
}

EFI_STATUS EFIAPI ResourcePackageReader::RegisterPackage(const EFI_GUID *Package) {
  ResourcePackageReader *reader = Current();
  if (reader == nullptr) return EFI_NOT_READY;
  if (Package == nullptr) return EFI_INVALID_PARAMETER;
  ResourcePackageReader::Package *p = reader->Find(*Package);
  // Registering again after an unregister reuses the kept bytes, so the volumes are not read
  // twice.
  if (p == nullptr) {
    std::vector<UINT8> bytes;
    const EFI_STATUS status = reader->ReadPackage(*Package, &bytes);
    // A failed read adds nothing to the list, so a later call searches the volumes again.
    if (EFI_ERROR(status)) return status;
    reader->packages_.push_back({*Package, false, std::move(bytes)});
    p = &reader->packages_.back();
  }
  p->registered = true;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ResourcePackageReader::UnregisterPackage(const EFI_GUID *Package) {
  ResourcePackageReader *reader = Current();
  if (reader == nullptr) return EFI_NOT_READY;
  if (Package == nullptr) return EFI_INVALID_PARAMETER;
  ResourcePackageReader::Package *p = reader->Find(*Package);
  // Registrations are not counted: one call undoes them all, and a second gets EFI_NOT_FOUND.
  if (p == nullptr || !p->registered) return EFI_NOT_FOUND;
  p->registered = false;
  return EFI_SUCCESS;
}

EFI_STATUS InstallResourcePackageReader(Platform &platform) {
  if (platform.Find<ResourcePackageReader>() != nullptr) return EFI_SUCCESS;
  // The protocol structure lives inside the reader, so the reader must outlast the installed
  // interface.
  ResourcePackageReader &reader = platform.Attach(std::make_unique<ResourcePackageReader>(platform));
  EFI_HANDLE handle = nullptr;
  EFI_GUID guid = RESOURCE_PACKAGE_READER_PROTOCOL_GUID;
  return platform.BootServices()->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, reader.Protocol());
}

}  // namespace vexo::host
