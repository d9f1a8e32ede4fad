// Copies of the ACPI root pointer and the SMBIOS entry point into the legacy region before an
// EFI boot, and the clearing of the RSDP copy before a legacy boot with CSM in force.
#include <uefi/AcpiTable.h>

#include <cstring>

#include "boot/events/BootEventProtocols.h"
#include "boot/events/BootEventState.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr UINTN kLegacyAlignment = 16;
constexpr UINTN kRsdpCopySize = 36;
constexpr UINTN kSmbiosEntryPointSize = 31;
// The trailing zero is part of the marker: sizeof covers it, so five bytes are copied.
constexpr UINT8 kFirmwareMarker[] = {'I', 'F', 'E', '$', 0x00};

// This is an AMD register, so the access switching below fits only processors that have it.
constexpr UINT32 kSysCfgMsr = 0xC0010010;
constexpr UINT64 kSysCfgMtrrBits = (1ull << 18) | (1ull << 19);
// Fixed MTRRs of D0000-EFFFF, saved and restored in this order.
constexpr UINT32 kLegacyRegionMtrrs[] = {0x26E, 0x26F, 0x26C, 0x26D};
// A fixed MTRR holds eight one-byte fields, one for each part of its range, so the same byte is
// repeated eight times to treat the whole range alike.
constexpr UINT64 kDramReadWriteUncached = 0x1818181818181818ull;

enum class RegionAccess { Open, Restore };

VOID *FindConfigurationTable(const EFI_GUID &Guid) {
  for (UINTN i = 0; i < gST->NumberOfTableEntries; ++i) {
    if (std::memcmp(&gST->ConfigurationTable[i].VendorGuid, &Guid, sizeof(EFI_GUID)) == 0) {
      return gST->ConfigurationTable[i].VendorTable;
    }
  }
  return nullptr;
}

// Filled by Open and read by Restore, so the two must be called in pairs. A second Open before the
// Restore would replace the original values with the opened ones.
UINT64 gSavedMtrrs[sizeof(kLegacyRegionMtrrs) / sizeof(kLegacyRegionMtrrs[0])] = {};

VOID SetLegacyRegionAccess(RegionAccess Access) {
  const UINT64 sysCfg = AsmReadMsr(kSysCfgMsr);
  // The DRAM read and write bits of the fixed MTRRs are reachable only while these SYSCFG bits are
  // set, so they are switched on before the registers are read or written.
  AsmWriteMsr(kSysCfgMsr, sysCfg | kSysCfgMtrrBits);
  for (UINTN i = 0; i < sizeof(kLegacyRegionMtrrs) / sizeof(kLegacyRegionMtrrs[0]); ++i) {
    if (Access == RegionAccess::Open) {
      gSavedMtrrs[i] = AsmReadMsr(kLegacyRegionMtrrs[i]);
      AsmWriteMsr(kLegacyRegionMtrrs[i], kDramReadWriteUncached);
    } else {
      AsmWriteMsr(kLegacyRegionMtrrs[i], gSavedMtrrs[i]);
    }
  }
  // SYSCFG is put back at the end of both calls, so its extra bits are not left on while the
  // region is being written.
  AsmWriteMsr(kSysCfgMsr, sysCfg);
}

}  // namespace

VOID CopyEntryPointsToLegacyRegion() {
  VOID *rsdp = FindConfigurationTable(EFI_ACPI_20_TABLE_GUID);
  // The ACPI 2.0 table is preferred when both are published; without any root pointer nothing is
  // copied, not even the marker or the SMBIOS entry point.
  if (rsdp == nullptr) rsdp = FindConfigurationTable(EFI_ACPI_10_TABLE_GUID);
  if (rsdp == nullptr) return;
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&LEGACY_REGION_COPY_PROTOCOL_GUID), nullptr, &interface))) {
    return;
  }
  auto *region = static_cast<LegacyRegionCopyProtocol *>(interface);
  // The mere existence of "Exitflag" turns the copies off; its contents are not read.
  if (region->CopyToLegacyRegion == nullptr || VariableExists(u"Exitflag", LEGACY_REGION_COPY_PROTOCOL_GUID)) return;
  VOID *address = nullptr;
  if (!EFI_ERROR(region->CopyToLegacyRegion(rsdp, kLegacyAlignment, kRsdpCopySize, &address))) {
    // Only this address is remembered, because ClearLegacyAcpiCopy() has to find the copy again. A
    // failed copy leaves the earlier value in place, and the addresses of the later copies are
    // dropped.
    gBootEvents.LegacyRsdpCopy = address;
  }
  region->CopyToLegacyRegion(kFirmwareMarker, kLegacyAlignment, sizeof(kFirmwareMarker), &address);
  if (VOID *smbios = FindConfigurationTable(SMBIOS_TABLE_GUID); smbios != nullptr) {
    region->CopyToLegacyRegion(smbios, kLegacyAlignment, kSmbiosEntryPointSize, &address);
  }
}

VOID ClearLegacyAcpiCopy() {
  if (gBootEvents.LegacyRsdpCopy == nullptr) return;
  UINT8 setup[kSetupVariableSize] = {};
  // The stored variable decides here, not the setup working copy. If it cannot be read, the copy
  // is left in place.
  if (!ReadFixedVariable(u"Setup", SETUP_VARIABLE_GUID, setup, sizeof(setup)) || setup[kCsmState] != kCsmEnabled) {
    return;
  }
  SetLegacyRegionAccess(RegionAccess::Open);
  // The write has to fall between Open and Restore, as the region may otherwise not accept it.
  // Zeroing all 36 bytes also removes the signature that a legacy scan for the RSDP looks for.
  std::memset(gBootEvents.LegacyRsdpCopy, 0, kRsdpCopySize);
  SetLegacyRegionAccess(RegionAccess::Restore);
}

}  // namespace vexo
