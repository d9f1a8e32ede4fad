/*
 * Serialises variables into a store image. Each variable becomes a full record, followed directly
 * by its updates as data-only records, and each record is linked to the next by distance. GUIDs
 * that are not inline are gathered in a table on the way and written after the gap at the end.
 */
#include "fwbuild/fv/NvarStoreWriter.h"

namespace vexo::fwbuild {
namespace {

constexpr UINTN kFreeSpaceGap = 16;
constexpr UINT8 kExtAttrChecksum = 0x01;
constexpr UINT16 kChecksumExtSize = 4;  // attributes, checksum byte, 16-bit own size

bool IsAscii(const std::u16string &s) {
  for (char16_t c : s)
    if (c == 0 || c >= 0x80) return false;
  return true;
}

// Appends one record; Body is everything after the 10-byte header (GUID, name, data).
bool AppendRecord(Bytes &store, UINT8 flags, const Bytes &body, bool checksum) {
  UINTN size = sizeof(NvarRecordHeader) + body.size() + (checksum ? kChecksumExtSize : 0);
  // Size is a 16-bit field that counts header, body and extended header together: a 20-byte body
  // with checksum gives 10 + 20 + 4 = 34.
  if (size > 0xFFFE) return false;
  NvarRecordHeader header{kNvarSignature, (UINT16)size, {0xFF, 0xFF, 0xFF},
                          (UINT8)(flags | kNvarFlagValid | (checksum ? kNvarFlagExtHeader : 0))};
  UINTN start = store.size();
  AppendValue(store, header);
  Append(store, body);
  if (checksum) {
    store.push_back(kExtAttrChecksum);
    store.push_back(0);
    AppendValue(store, kChecksumExtSize);
    // The size bytes, the flags and everything from offset 10 sum to zero.
    UINT8 sum = (UINT8)(store[start + 4] + store[start + 5] + store[start + 9]);
    sum = (UINT8)(sum + Sum8(ByteSpan(store).subspan(start + 10)));
    // The checksum byte is third from the end, before the 16-bit size. The sum leaves out Next, so
    // StoreNext can link the record later without making the checksum wrong.
    store[store.size() - 3] = (UINT8)(0x100 - sum);
  }
  return true;
}

void StoreNext(Bytes &store, UINTN recordOffset, UINT32 distance) {
  StoreSize24(reinterpret_cast<NvarRecordHeader *>(store.data() + recordOffset)->Next, distance);
}

}  // namespace

std::optional<Bytes> NvarStoreBuilder::Build() const {
  Bytes store;
  std::vector<EFI_GUID> guids;
  for (const NvarVariable &v : variables_) {
    UINT8 flags = 0;
    Bytes body;
    if (v.inlineGuid) {
      flags |= kNvarFlagGuidInline;
      AppendValue(body, v.guid);
    } else {
      UINTN index = 0;
      while (index < guids.size() && !(guids[index] == v.guid)) ++index;
      // Equal GUIDs share one entry. The index is one byte, so a 257th distinct GUID gets index
      // 256 and fails the build.
      if (index == guids.size()) guids.push_back(v.guid);
      if (index > 0xFF) return std::nullopt;
      body.push_back((UINT8)index);
    }
    if (IsAscii(v.name)) {
      flags |= kNvarFlagAsciiName;
      for (char16_t c : v.name) body.push_back((UINT8)c);
      body.push_back(0);
    } else {
      for (char16_t c : v.name) AppendValue(body, c);
      AppendValue(body, (char16_t)0);
    }
    Append(body, v.data);

    UINTN previous = store.size();
    if (!AppendRecord(store, flags, body, v.checksum)) return std::nullopt;
    for (const Bytes &update : v.updates) {
      UINTN current = store.size();
      // Next holds the distance from the start of the previous record, not an offset in the store.
      // The last record of a chain keeps 0xFFFFFF.
      StoreNext(store, previous, (UINT32)(current - previous));
      if (!AppendRecord(store, kNvarFlagDataOnly, update, v.checksum)) return std::nullopt;
      previous = current;
    }
  }
  store.resize(store.size() + kFreeSpaceGap, 0xFF);
  // Written in reverse so that index 0 ends up in the last 16 bytes.
  for (auto it = guids.rbegin(); it != guids.rend(); ++it) AppendValue(store, *it);
  return store;
}

}  // namespace vexo::fwbuild
