// The ACPI Table protocol of the simulated board: keeps a copy of every installed table by
// key, so tests and the simulator can read what the driver published.
#pragma once

#include <uefi/AcpiTable.h>

#include <map>
#include <string_view>
#include <vector>

#include "Platform.h"

namespace vexo::host {

class AcpiTableStore {
 public:
  // Installs the protocol on a new handle of the platform's current boot.
  EFI_STATUS Install(EFI_BOOT_SERVICES *bs);

  // The table with this four-character signature, or nullptr.
  const std::vector<UINT8> *Find(std::string_view signature) const;
  size_t Count() const { return tables_.size(); }
  UINTN InstallCount() const { return installs_; }

 private:
  struct Instance {
    EFI_ACPI_TABLE_PROTOCOL protocol;  // first: This points here
    AcpiTableStore *owner;
  };
  static AcpiTableStore *From(EFI_ACPI_TABLE_PROTOCOL *This);
  static EFI_STATUS EFIAPI InstallEntry(EFI_ACPI_TABLE_PROTOCOL *This, VOID *Buffer, UINTN Size, UINTN *Key);
  static EFI_STATUS EFIAPI UninstallEntry(EFI_ACPI_TABLE_PROTOCOL *This, UINTN Key);

  Instance instance_{};
  EFI_HANDLE handle_ = nullptr;
  std::map<UINTN, std::vector<UINT8>> tables_;
  UINTN nextKey_ = 1;
  UINTN installs_ = 0;
};

// Attaches a store to the platform (once) and installs its protocol.
EFI_STATUS InstallAcpiTableProtocol(Platform &platform, AcpiTableStore **Store = nullptr);

}  // namespace vexo::host
