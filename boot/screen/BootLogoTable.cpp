/*
 * Builds, publishes, updates and withdraws the ACPI table that points the operating system at the
 * boot logo's bitmap. Installing keeps a pool copy of the table and its key in the shared state,
 * and the later operations work from that copy. Since the ACPI protocol publishes its own copy, a
 * change reaches the system only by uninstalling the old table and installing the edited one.
 */
#include "boot/screen/BootLogoTable.h"

#include <uefi/AcpiTable.h>

#include <cstring>

#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {

constexpr char kOemId[] = "BELTAN";
constexpr char kOemTableId[] = "O Z R ";
constexpr UINT32 kOemRevision = 0x01072009;
constexpr UINT32 kCreatorRevision = 0x00010013;

constexpr UINT32 Signature32(const char (&text)[5]) {
  // The first character lands in the lowest byte, so "BGRT" becomes 0x54524742 and reads in order
  // in little-endian memory.
  return (UINT32)(UINT8)text[0] | (UINT32)(UINT8)text[1] << 8 | (UINT32)(UINT8)text[2] << 16 |
         (UINT32)(UINT8)text[3] << 24;
}

// Copies fixed text of at most Capacity characters; the bytes after its end stay 0.
template <UINTN Capacity, UINTN N>
VOID CopyFixedText(UINT8 (&Field)[Capacity], const char (&Text)[N]) {
  // N counts the terminator, which is not copied: six characters fill OemId completely, while six
  // in OemTableId leave two zero bytes.
  static_assert(N - 1 <= Capacity);
  for (UINTN i = 0; i < Capacity && Text[i] != 0; ++i) Field[i] = (UINT8)Text[i];
}

UINT8 ByteSum(const VOID *Data, UINTN Size) {
  UINT8 sum = 0;
  for (UINTN i = 0; i < Size; ++i) sum = (UINT8)(sum + static_cast<const UINT8 *>(Data)[i]);
  return sum;
}

EFI_ACPI_TABLE_PROTOCOL *LocateAcpiTable() {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_ACPI_TABLE_PROTOCOL_GUID), nullptr, &interface))) {
    return nullptr;
  }
  return static_cast<EFI_ACPI_TABLE_PROTOCOL *>(interface);
}

}  // namespace

BootLogoTableState gBootLogoTable;

EFI_STATUS BuildBootLogoTable(BootLogoTable **Table, UINTN *Size, UINT64 BmpAddress, UINT32 ImageX, UINT32 ImageY) {
  if (Table == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  BootLogoTable table{};
  table.Signature = Signature32("BGRT");
  table.Length = sizeof(BootLogoTable);
  table.Revision = 1;
  CopyFixedText(table.OemId, kOemId);
  CopyFixedText(table.OemTableId, kOemTableId);
  table.OemRevision = kOemRevision;
  table.CreatorId = Signature32("OZR ");
  table.CreatorRevision = kCreatorRevision;
  table.Version = 1;
  table.Status = kBootLogoDisplayed;
  table.ImageType = 0;
  table.ImageAddress = BmpAddress;
  table.ImageOffsetX = ImageX;
  table.ImageOffsetY = ImageY;
  // The checksum field is still 0 while summing, so this makes all the bytes add up to 0 modulo
  // 256: a sum of 0x30 gives 0xD0, and a sum of 0 gives 0x100, cut to 0. It must come after every
  // other field is set.
  table.Checksum = (UINT8)(0x100 - ByteSum(&table, sizeof(table)));
  auto *copy = static_cast<BootLogoTable *>(AllocateZeroPool(sizeof(BootLogoTable)));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(copy, &table, sizeof(table));
  *Table = copy;
  *Size = sizeof(BootLogoTable);
  return EFI_SUCCESS;
}

EFI_STATUS InstallBootLogoTable(UINT64 BmpAddress, UINT32 ImageX, UINT32 ImageY) {
  EFI_ACPI_TABLE_PROTOCOL *acpi = LocateAcpiTable();
  if (acpi == nullptr) return EFI_NOT_FOUND;
  BootLogoTable *table = nullptr;
  UINTN size = 0;
  EFI_STATUS status = BuildBootLogoTable(&table, &size, BmpAddress, ImageX, ImageY);
  if (EFI_ERROR(status)) return status;
  UINTN key = 0;
  status = acpi->InstallAcpiTable(acpi, table, size, &key);
  if (EFI_ERROR(status)) {
    FreeAndClear(&table);
    return status;
  }
  // Only the last table is tracked; the protocol keeps its own copy of the earlier one.
  FreeAndClear(&gBootLogoTable.Table);
  gBootLogoTable.Table = table;
  gBootLogoTable.TableKey = key;
  return EFI_SUCCESS;
}

VOID InvalidateBootLogoTable() {
  BootLogoTable *table = gBootLogoTable.Table;
  if (table == nullptr) return;
  if (table->Status == kBootLogoDisplayed) {
    table->Status = 0;
    // Status fell by one, so raising the checksum by one keeps the byte sum at 0; 0xFF wraps to
    // 0x00. On a second call Status is already 0 and both bytes stay as they are.
    table->Checksum = (UINT8)(table->Checksum + 1);
  }
  EFI_ACPI_TABLE_PROTOCOL *acpi = LocateAcpiTable();
  if (acpi == nullptr) return;
  if (EFI_ERROR(acpi->UninstallAcpiTable(acpi, gBootLogoTable.TableKey))) return;
  // The old key is dropped before the new install, so a failure there does not leave the key of a
  // removed table behind.
  gBootLogoTable.TableKey = 0;
  UINTN key = 0;
  if (!EFI_ERROR(acpi->InstallAcpiTable(acpi, table, sizeof(BootLogoTable), &key))) gBootLogoTable.TableKey = key;
}

VOID RemoveBootLogoTable() {
  BootLogoTable *table = gBootLogoTable.Table;
  if (table == nullptr) return;
  EFI_ACPI_TABLE_PROTOCOL *acpi = LocateAcpiTable();
  // If the table cannot be uninstalled, it and the bitmap are both kept, because the published
  // table still holds the bitmap's address.
  if (acpi == nullptr || EFI_ERROR(acpi->UninstallAcpiTable(acpi, gBootLogoTable.TableKey))) return;
  // The address is read out before the table that holds it is freed.
  auto *bmp = reinterpret_cast<UINT8 *>(static_cast<UINTN>(table->ImageAddress));
  FreeAndClear(&bmp);
  FreeAndClear(&gBootLogoTable.Table);
  gBootLogoTable.TableKey = 0;
}

}  // namespace vexo
