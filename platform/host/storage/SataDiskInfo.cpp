/*
 * Answers Disk Info calls for one simulated SATA disk from IDENTIFY data built once in the
 * constructor. Identify and WhichIde reach their object through the owner pointer kept beside the
 * protocol.
 */
#include "storage/SataDiskInfo.h"

#include <cstring>

#include "storage/AtaIdentify.h"

namespace vexo::host {

SataDiskInfo::SataDiskInfo(const std::u16string &model, UINT64 sectors, UINT32 port)
    : identify_(MakeAtaIdentify({model, sectors})), port_(port) {
  box_.protocol.Interface = EFI_DISK_INFO_AHCI_INTERFACE_GUID;
  box_.protocol.Inquiry = Inquiry;
  box_.protocol.Identify = Identify;
  box_.protocol.SenseData = SenseData;
  box_.protocol.WhichIde = WhichIde;
  // The cast from This back to Box works only while protocol is the first member of Box.
  box_.owner = this;
}

EFI_STATUS EFIAPI SataDiskInfo::Identify(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size) {
  if (This == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  const SataDiskInfo *self = reinterpret_cast<Box *>(This)->owner;
  // A null Data serves as a size query: the needed size goes back in Size, so the caller can
  // allocate and call again.
  if (Data == nullptr || *Size < ATA_IDENTIFY_DATA_SIZE) {
    *Size = ATA_IDENTIFY_DATA_SIZE;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Data, self->identify_.data(), ATA_IDENTIFY_DATA_SIZE);
  *Size = ATA_IDENTIFY_DATA_SIZE;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SataDiskInfo::Inquiry(EFI_DISK_INFO_PROTOCOL *, VOID *, UINT32 *) { return EFI_NOT_FOUND; }

EFI_STATUS EFIAPI SataDiskInfo::SenseData(EFI_DISK_INFO_PROTOCOL *, VOID *, UINT32 *, UINT8 *) {
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI SataDiskInfo::WhichIde(EFI_DISK_INFO_PROTOCOL *This, UINT32 *Channel, UINT32 *Device) {
  if (This == nullptr || Channel == nullptr || Device == nullptr) return EFI_INVALID_PARAMETER;
  *Channel = reinterpret_cast<Box *>(This)->owner->port_;
  *Device = 0;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
