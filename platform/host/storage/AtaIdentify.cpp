/*
 * Fills a zeroed sector with just the words the identity calls for, each stored low byte first
 * whatever the host's byte order.
 */
#include "storage/AtaIdentify.h"

#include <cstring>

namespace vexo::host {
namespace {

constexpr UINTN kModelWord = 27;
constexpr UINTN kModelChars = 40;

void PutWord(std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> &data, UINTN word, UINT16 value) {
  data[2 * word] = (UINT8)value;
  data[2 * word + 1] = (UINT8)(value >> 8);
}

}  // namespace

std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> MakeAtaIdentify(const AtaIdentity &identity) {
  std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> data{};
  char model[kModelChars];
  std::memset(model, ' ', sizeof(model));
  // A longer model is cut at 40 characters and a shorter one keeps its trailing spaces.
  for (UINTN i = 0; i < identity.model.size() && i < kModelChars; ++i) {
    model[i] = identity.model[i] < 0x80 ? (char)identity.model[i] : '?';
  }
  for (UINTN i = 0; i < kModelChars; i += 2) {
    // A model starting "AB" makes word 27 0x4142, so memory holds B, then A.
    PutWord(data, kModelWord + i / 2, (UINT16)((UINT8)model[i] << 8 | (UINT8)model[i + 1]));
  }
  if (identity.atapi) PutWord(data, 0, 0x8580);
  // Clamped to 28 bits; the full count goes in words 100-103.
  const UINT64 sectors28 = identity.sectors > 0x0FFFFFFF ? 0x0FFFFFFF : identity.sectors;
  PutWord(data, 60, (UINT16)sectors28);
  PutWord(data, 61, (UINT16)(sectors28 >> 16));
  PutWord(data, 76, identity.sataCapabilities);
  if (identity.lba48) {
    PutWord(data, 83, 1u << 10 | 1u << 14);
    for (UINTN i = 0; i < 4; ++i) PutWord(data, 100 + i, (UINT16)(identity.sectors >> (16 * i)));
  }
  if (identity.sectorBytes != 512) {
    PutWord(data, 106, 1u << 14 | 1u << 12);
    // Counted in 16-bit words: 4096-byte sectors give 2048.
    const UINT32 words = identity.sectorBytes / 2;
    PutWord(data, 117, (UINT16)words);
    PutWord(data, 118, (UINT16)(words >> 16));
  }
  return data;
}

}  // namespace vexo::host
