// IDENTIFY DEVICE data of a simulated drive: the model (words 27-46, two characters a word,
// the first in the high byte), the capacity (words 60-61, and 100-103 with the 48-bit bit of
// word 83), the logical sector size (words 106, 117-118), the SATA capabilities (word 76) and,
// for a packet device, word 0 bit 15.
#pragma once

#include <uefi/DiskInfo.h>

#include <array>
#include <string>

namespace vexo::host {

struct AtaIdentity {
  std::u16string model;
  UINT64 sectors = 0;
  UINT32 sectorBytes = 512;      // other than 512: the large-sector words are set
  bool lba48 = true;             // capacity also in words 100-103
  bool atapi = false;
  UINT16 sataCapabilities = 0x0106;
};

std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> MakeAtaIdentify(const AtaIdentity &identity);

}  // namespace vexo::host
