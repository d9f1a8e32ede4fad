/*
 * Builds a linked list of drive records for the AHCI drives and publishes it through a protocol
 * whose send routine logs ATA commands. Each record holds a patched copy of its drive's IDENTIFY
 * data, rebuilt by Refresh at construction, from the drive's state observer and after an accepted
 * command. Records keep raw pointers to their drives, so the drives must outlive the bus, whose
 * destructor still calls them.
 */
#include "drivesec/DiskControllerBus.h"

#include <cstring>

namespace vexo::host {
namespace {

constexpr UINT32 kRecordMarker = 0x52445856;  // "VXDR"
constexpr UINT8 kDisableSataFeature = 0x10;
constexpr UINTN kWordSataCapabilities = 76, kWordFeaturesSupported = 78, kWordFeaturesEnabled = 79,
                kWordSecurityStatus = 128;

}  // namespace

DiskControllerBus::DiskControllerBus(const std::vector<SecureDrive *> &drives) {
  protocol_.SendAtaCommand = Send;
  // Points at the link to fill next: first the list head, then the last record's Link. The zeroed
  // record leaves the final Link null, which ends the list.
  VOID **tail = &protocol_.DriveList;
  for (SecureDrive *source : drives) {
    if (source == nullptr || source->Bus() != HddBusKind::Ahci) continue;
    auto record = std::make_unique<Record>();
    std::memset(&record->drive, 0, sizeof(record->drive));
    record->marker = kRecordMarker;
    record->owner = this;
    record->source = source;
    record->index = records_.size();
    record->preserved = false;
    Refresh(*record);
    *tail = &record->drive.Link;
    tail = &record->drive.Link;
    Record *kept = record.get();
    // The raw pointer stays valid when records_ grows, because the vector moves only the
    // unique_ptr and not the record.
    source->SetStateObserver([this, kept] { Refresh(*kept); });
    records_.push_back(std::move(record));
  }
}

// The observers hold pointers to records that die with the bus, so they are detached first.
DiskControllerBus::~DiskControllerBus() {
  for (const auto &record : records_) record->source->SetStateObserver(nullptr);
}

EFI_STATUS DiskControllerBus::Install(EFI_BOOT_SERVICES *bs) {
  if (bs == nullptr || handle_ != nullptr) return EFI_INVALID_PARAMETER;
  return bs->InstallProtocolInterface(&handle_, const_cast<EFI_GUID *>(&DISK_CONTROLLER_BUS_PROTOCOL_GUID),
                                      EFI_NATIVE_INTERFACE, &protocol_);
}

// The drive's IDENTIFY data with the SATA words of this controller and the present security
// status; the link stays.
void DiskControllerBus::Refresh(Record &record) {
  VOID *link = record.drive.Link;
  std::memcpy(record.drive.Identify, record.source->IdentifyData().data(), sizeof(record.drive.Identify));
  // The record is packed (IDENTIFY at an odd offset): its words are reached through the member.
  DISK_CONTROLLER_DRIVE &d = record.drive;
  d.Identify[kWordSataCapabilities] = kSataCapabilities;
  d.Identify[kWordFeaturesSupported] = static_cast<UINT16>(d.Identify[kWordFeaturesSupported] | kSettingsPreservationBit);
  const UINT16 enabled = d.Identify[kWordFeaturesEnabled];
  // With word 79 at 0x0041, a cleared flag gives 0x0001, and a set flag keeps 0x0041.
  d.Identify[kWordFeaturesEnabled] = record.preserved ? static_cast<UINT16>(enabled | kSettingsPreservationBit)
                                                      : static_cast<UINT16>(enabled & ~kSettingsPreservationBit);
  d.Identify[kWordSecurityStatus] = record.source->SecurityStatus();
  record.drive.Link = link;
}

EFI_STATUS EFIAPI DiskControllerBus::Send(DISK_CONTROLLER_DRIVE *Drive, ATA_COMMAND_RECORD *Command) {
  if (Drive == nullptr || Command == nullptr) return EFI_INVALID_PARAMETER;
  auto *record = reinterpret_cast<Record *>(Drive);
  if (record->marker != kRecordMarker) return EFI_INVALID_PARAMETER;
  // The command is logged before it is judged, so commands answered with EFI_UNSUPPORTED appear in
  // Sent() too.
  record->owner->sent_.push_back({record->index, *Command});
  const bool settingsPreservation = Command->Command == ATA_CMD_SET_FEATURES &&
                                    Command->Count == ATA_SATA_FEATURE_SETTINGS_PRESERVATION;
  if (!settingsPreservation) return EFI_UNSUPPORTED;
  if (Command->Feature == ATA_FEATURE_ENABLE_SATA_FEATURE) {
    record->preserved = true;
  } else if (Command->Feature == kDisableSataFeature) {
    record->preserved = false;
  } else {
    return EFI_UNSUPPORTED;
  }
  record->owner->Refresh(*record);
  return EFI_SUCCESS;
}

}  // namespace vexo::host
