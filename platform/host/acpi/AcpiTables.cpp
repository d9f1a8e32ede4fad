/*
 * Serves the ACPI table protocol from a store that finds itself again through the This pointer of
 * each call. Installing checks a table and copies it into a map under a fresh key; uninstalling
 * drops that key. Find then searches the copies by signature. A platform gets one store, made on
 * the first request and handed out again on later ones.
 */
#include "acpi/AcpiTables.h"

#include <cstring>
#include <memory>

namespace vexo::host {
namespace {

constexpr UINTN kAcpiHeaderSize = 36;
constexpr UINTN kLengthOffset = 4;

}  // namespace

AcpiTableStore *AcpiTableStore::From(EFI_ACPI_TABLE_PROTOCOL *This) {
  // This must be the address Install published, because owner is read from the memory just behind
  // the protocol.
  return This == nullptr ? nullptr : reinterpret_cast<Instance *>(This)->owner;
}

EFI_STATUS AcpiTableStore::Install(EFI_BOOT_SERVICES *bs) {
  instance_.protocol = {InstallEntry, UninstallEntry};
  instance_.owner = this;
  EFI_GUID guid = EFI_ACPI_TABLE_PROTOCOL_GUID;
  return bs->InstallProtocolInterface(&handle_, &guid, EFI_NATIVE_INTERFACE, &instance_.protocol);
}

// As UEFI asks: a whole ACPI header whose Length is the buffer's size.
EFI_STATUS EFIAPI AcpiTableStore::InstallEntry(EFI_ACPI_TABLE_PROTOCOL *This, VOID *Buffer, UINTN Size, UINTN *Key) {
  AcpiTableStore *self = From(This);
  // The size check comes first so that the Length field, bytes 4 to 7, can be read from the
  // buffer.
  if (self == nullptr || Buffer == nullptr || Key == nullptr || Size < kAcpiHeaderSize) return EFI_INVALID_PARAMETER;
  UINT32 length = 0;
  std::memcpy(&length, static_cast<UINT8 *>(Buffer) + kLengthOffset, sizeof(length));
  if (length != Size) return EFI_INVALID_PARAMETER;
  const UINT8 *bytes = static_cast<const UINT8 *>(Buffer);
  *Key = self->nextKey_++;
  // Keys count up from 1 and are not reused: after key 1 is uninstalled, the next table still gets
  // 2.
  self->tables_[*Key].assign(bytes, bytes + Size);
  ++self->installs_;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI AcpiTableStore::UninstallEntry(EFI_ACPI_TABLE_PROTOCOL *This, UINTN Key) {
  AcpiTableStore *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  return self->tables_.erase(Key) == 1 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

const std::vector<UINT8> *AcpiTableStore::Find(std::string_view signature) const {
  // Runs in key order, so of two tables with one signature the earlier installed is returned. The
  // pointer holds until that table is uninstalled.
  for (const auto &[key, bytes] : tables_) {
    if (bytes.size() >= 4 && std::string_view(reinterpret_cast<const char *>(bytes.data()), 4) == signature) {
      return &bytes;
    }
  }
  return nullptr;
}

EFI_STATUS InstallAcpiTableProtocol(Platform &platform, AcpiTableStore **Store) {
  AcpiTableStore *store = platform.Find<AcpiTableStore>();
  if (store != nullptr) {
    if (Store != nullptr) *Store = store;
    return EFI_SUCCESS;
  }
  store = &platform.Attach(std::make_unique<AcpiTableStore>());
  if (Store != nullptr) *Store = store;
  return store->Install(platform.BootServices());
}

}  // namespace vexo::host
