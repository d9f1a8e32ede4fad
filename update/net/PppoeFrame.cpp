/*
 * Turns PPPoE frames into tags and tags into frames, without sending or keeping anything itself.
 * On the receiving side CheckSessionFrame must pass first, then ValidatePppoeTags for discovery
 * frames, and then FirstPppoeTag and NextPppoeTag step through the payload. On the building side
 * the size is worked out first, NewFrame writes a header with payload length 0, and AddPppoeTag
 * appends tags while using that length as its write position. Builders return a pool block that
 * the caller owns, or nullptr.
 */
#include "update/net/PppoeFrame.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "lib/ByteReader.h"

namespace vexo {
namespace {

const PppoeHeader &HeaderOf(const UINT8 *Frame) { return *(const PppoeHeader *)Frame; }

// The end of the payload inside the frame (CheckSessionFrame holds it to the frame's length).
UINTN PayloadEnd(const UINT8 *Frame, UINTN FrameLength) {
  // The smaller of the two ends wins: 12 stated bytes in a 60-byte frame end at 32, while 100
  // stated bytes end at 60.
  const UINTN end = kPppoeHeaderSize + ReadBigEndian16(HeaderOf(Frame).PayloadLength);
  return end < FrameLength ? end : FrameLength;
}

// The tag whose header starts at Offset, read inside the payload.
BOOLEAN ReadTag(const UINT8 *Frame, UINTN FrameLength, UINTN Offset, PppoeTag *Tag) {
  const UINTN end = PayloadEnd(Frame, FrameLength);
  // Keeps the unsigned subtraction below from wrapping around.
  if (Offset > end) return FALSE;
  ByteReader payload(Frame + Offset, end - Offset);
  const UINT8 *header = payload.Take(kPppoeTagHeaderSize);
  if (header == nullptr) return FALSE;
  Tag->Type = ReadBigEndian16(header);
  Tag->Length = ReadBigEndian16(header + 2);
  Tag->Offset = Offset;
  // Type and Length are already written when the value turns out not to fit, so Tag is meaningful
  // only after TRUE.
  Tag->Value = payload.Take(Tag->Length);
  return Tag->Value != nullptr && Tag->Type != (UINT16)PppoeTagType::End;
}

constexpr UINT8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr UINTN kMacSize = 6;
constexpr UINTN kHostUniqSize = 4;

// A zero-filled frame of Size bytes with its header (payload length 0).
UINT8 *NewFrame(UINTN Size, UINT16 EtherType, PppoeCode Code, const UINT8 *Destination, const UINT8 *Source,
                const UINT8 *SessionId) {
  auto *frame = (UINT8 *)AllocateZeroPool(Size);
  if (frame == nullptr) return nullptr;
  auto &header = *(PppoeHeader *)frame;
  std::memcpy(header.Destination, Destination, kMacSize);
  std::memcpy(header.Source, Source, kMacSize);
  WriteBigEndian16(header.EtherType, EtherType);
  header.VersionType = kPppoeVersionType;
  header.Code = (UINT8)Code;
  // Without a session id the field keeps the zeros of the new block, as PADI and PADR need.
  if (SessionId != nullptr) std::memcpy(header.SessionId, SessionId, sizeof(header.SessionId));
  return frame;
}

// A discovery frame with room for TagBytes of tags.
UINT8 *NewDiscoveryFrame(PppoeCode Code, const UINT8 *Destination, const UINT8 *Source, const UINT8 *SessionId,
                         UINTN TagBytes, UINTN *Capacity) {
  *Capacity = kPppoeHeaderSize + TagBytes;
  return NewFrame(*Capacity, kPppoeDiscoveryType, Code, Destination, Source, SessionId);
}

UINTN TagSize(UINT32 ValueLength) { return kPppoeTagHeaderSize + ValueLength; }

// The Host-Uniq value: the counter's bytes in little-endian order.
VOID HostUniqBytes(UINT32 HostUniq, UINT8 (&Bytes)[kHostUniqSize]) {
  // Counter 0x0102 becomes 02 01 00 00.
  for (UINTN i = 0; i < kHostUniqSize; ++i) Bytes[i] = (UINT8)(HostUniq >> (8 * i));
}

// The tags of a PADI or PADR, added to a frame sized for them.
UINT8 *FinishRequest(UINT8 *Frame, UINTN Capacity, const PppoeConfig *Config, UINT32 HostUniq, BOOLEAN Padr,
                     UINTN *Length) {
  // A failed allocation passes straight through, which spares both builders a test of their own.
  if (Frame == nullptr) return nullptr;
  UINT8 uniq[kHostUniqSize];
  HostUniqBytes(HostUniq, uniq);
  EFI_STATUS status = EFI_SUCCESS;
  // A PADI carries the Service-Name tag even when it is empty, whereas a PADR leaves an empty one
  // out. These conditions must agree with the sizes BuildPadi and BuildPadr reserve, because the
  // length reported at the end is the capacity.
  if (!Padr || Config->ServiceNameLength != 0) {
    status = AddPppoeTag(Frame, Capacity, PppoeTagType::ServiceName, Config->ServiceName,
                         (UINT16)Config->ServiceNameLength);
  }
  if (!EFI_ERROR(status)) status = AddPppoeTag(Frame, Capacity, PppoeTagType::HostUniq, uniq, kHostUniqSize);
  if (!EFI_ERROR(status) && Padr && Config->ACCookie != nullptr) {
    status = AddPppoeTag(Frame, Capacity, PppoeTagType::AcCookie, Config->ACCookie, (UINT16)Config->ACCookieLength);
  }
  // The partly filled frame is freed here and *Length stays untouched.
  if (EFI_ERROR(status)) {
    FreeAndClear(&Frame);
    return nullptr;
  }
  *Length = Capacity;
  return Frame;
}

// Tag values the discovery payload could never hold (their lengths would not fit a tag either).
BOOLEAN TagsFit(const PppoeConfig *Config) {
  // Each value is limited on its own, which also keeps the casts to UINT16 exact. The sum is left
  // to AddPppoeTag: a name and a cookie of 800 bytes each pass here, but need 1,616 bytes with the
  // Host-Uniq tag and are refused there.
  return Config->ServiceNameLength <= kPppoeMaxDiscoveryPayload && Config->ACCookieLength <= kPppoeMaxDiscoveryPayload;
}

}  // namespace

// Without a configured name the frame takes 20 + 4 + 8 = 32 bytes.
UINT8 *BuildPadi(const PppoeConfig *Config, const PppoeAddress *Address, UINT32 HostUniq, UINTN *Length) {
  if (!TagsFit(Config)) return nullptr;
  UINTN capacity = 0;
  UINT8 *frame = NewDiscoveryFrame(PppoeCode::Padi, kBroadcast, Address->ClientAddress, nullptr,
                                   TagSize(Config->ServiceNameLength) + TagSize(kHostUniqSize), &capacity);
  return FinishRequest(frame, capacity, Config, HostUniq, FALSE, Length);
}

UINT8 *BuildPadr(const PppoeConfig *Config, const PppoeAddress *Address, UINT32 HostUniq, UINTN *Length) {
  if (!TagsFit(Config)) return nullptr;
  // With no service name and a 16-byte cookie the tags take 8 + 20 = 28 bytes, so the frame is 48
  // bytes long.
  UINTN tags = TagSize(kHostUniqSize);
  if (Config->ServiceNameLength != 0) tags += TagSize(Config->ServiceNameLength);
  if (Config->ACCookie != nullptr) tags += TagSize(Config->ACCookieLength);
  UINTN capacity = 0;
  UINT8 *frame = NewDiscoveryFrame(PppoeCode::Padr, Address->ServerAddress, Address->ClientAddress, nullptr, tags,
                                   &capacity);
  return FinishRequest(frame, capacity, Config, HostUniq, TRUE, Length);
}

UINT8 *BuildPadt(const PppoeAddress *Address, UINTN *Length) {
  UINTN capacity = 0;
  UINT8 *frame =
      NewDiscoveryFrame(PppoeCode::Padt, Address->ServerAddress, Address->ClientAddress, Address->SessionId, 0, &capacity);
  if (frame != nullptr) *Length = capacity;
  return frame;
}

UINT8 *BuildPppSessionFrame(const PppoeAddress *Address, UINT16 PacketLength, UINT16 Protocol) {
  // The protocol field counts as payload, so 0xFFFD is the longest packet and gives exactly
  // 0xFFFF.
  if (PacketLength > 0xFFFF - 2) return nullptr;  // the payload length would not fit its field
  UINT8 *frame = NewFrame(kPppoeHeaderSize + 2 + (UINTN)PacketLength, kPppoeSessionType, PppoeCode::Session,
                          Address->ServerAddress, Address->ClientAddress, Address->SessionId);
  if (frame == nullptr) return nullptr;
  WriteBigEndian16(((PppoeHeader *)frame)->PayloadLength, (UINT16)(PacketLength + 2));
  WriteBigEndian16(frame + kPppoeHeaderSize, Protocol);
  return frame;
}

// Serves discovery and session frames alike. A frame longer than its stated payload is accepted,
// since the rest may be padding.
EFI_STATUS CheckSessionFrame(const UINT8 *Frame, UINTN FrameLength) {
  if (Frame == nullptr || FrameLength < kPppoeHeaderSize) return EFI_ABORTED;
  const PppoeHeader &header = HeaderOf(Frame);
  if (header.VersionType != kPppoeVersionType) {
    DebugPrint(kDebugError, u"Wrong Type: 0x%x", (UINTN)header.VersionType);
    return EFI_ABORTED;
  }
  const UINTN length = ReadBigEndian16(header.PayloadLength);
  if (length + kPppoeHeaderSize > FrameLength) {
    DebugPrint(kDebugError, u"Wrong Length: %d", length);
    return EFI_ABORTED;
  }
  return EFI_SUCCESS;
}

BOOLEAN ValidatePppoeTags(const UINT8 *Frame, UINTN FrameLength) {
  const UINTN end = PayloadEnd(Frame, FrameLength);
  // CheckSessionFrame has ensured at least 20 bytes, so this subtraction cannot wrap around.
  ByteReader payload(Frame + kPppoeHeaderSize, end - kPppoeHeaderSize);
  while (!payload.AtEnd()) {
    const UINT8 *header = payload.Take(kPppoeTagHeaderSize);
    // A missing header reads as type 0 and length 0, so that one condition below can reject every
    // malformed case.
    const UINT16 type = header == nullptr ? 0 : ReadBigEndian16(header);
    const UINT16 length = header == nullptr ? 0 : ReadBigEndian16(header + 2);
    if (header == nullptr || payload.Take(length) == nullptr || (type == 0 && length != 0)) {
      DebugPrint(kDebugError, u"Tags is Invalid");
      return FALSE;
    }
    // Bytes behind the end tag are not examined, and ReadTag stops at the same tag.
    if (type == 0) break;  // the end of the list
  }
  return TRUE;
}

BOOLEAN FirstPppoeTag(const UINT8 *Frame, UINTN FrameLength, PppoeTag *Tag) {
  return ReadTag(Frame, FrameLength, kPppoeHeaderSize, Tag);
}

BOOLEAN NextPppoeTag(const UINT8 *Frame, UINTN FrameLength, PppoeTag *Tag) {
  // A tag at offset 20 with a 4-byte value puts the next header at 28. Tag must still hold the
  // Offset and Length from the previous step.
  return ReadTag(Frame, FrameLength, Tag->Offset + kPppoeTagHeaderSize + Tag->Length, Tag);
}

EFI_STATUS AddPppoeTag(UINT8 *Frame, UINTN Capacity, PppoeTagType Type, const VOID *Value, UINT16 Length) {
  auto &header = *(PppoeHeader *)Frame;
  const UINTN payload = ReadBigEndian16(header.PayloadLength);
  // Computed in UINTN, so the sum cannot wrap before it is compared. Adding a 4-byte value to a
  // payload of 4 gives 12, and the tag starts at offset 24.
  const UINTN grown = payload + kPppoeTagHeaderSize + Length;
  if (grown > kPppoeMaxDiscoveryPayload || kPppoeHeaderSize + grown > Capacity) return EFI_ABORTED;
  UINT8 *tag = Frame + kPppoeHeaderSize + payload;
  WriteBigEndian16(tag, (UINT16)Type);
  WriteBigEndian16(tag + 2, Length);
  if (Length != 0) std::memcpy(tag + kPppoeTagHeaderSize, Value, Length);
  // Written last; the next call appends at the position this length gives.
  WriteBigEndian16(header.PayloadLength, (UINT16)grown);
  return EFI_SUCCESS;
}

}  // namespace vexo
