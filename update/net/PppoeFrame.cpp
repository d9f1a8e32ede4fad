#include "update/net/PppoeFrame.h"

#include <cstring>

#include "engine/core/SystemServices.h"
#include "lib/ByteReader.h"

namespace vexo {
namespace {

const PppoeHeader &HeaderOf(const UINT8 *Frame) { return *(const PppoeHeader *)Frame; }

// The end of the payload inside the frame (CheckSessionFrame holds it to the frame's length).
UINTN PayloadEnd(const UINT8 *Frame, UINTN FrameLength) {
  const UINTN end = kPppoeHeaderSize + ReadBigEndian16(HeaderOf(Frame).PayloadLength);
  return end < FrameLength ? end : FrameLength;
}

// The tag whose header starts at Offset, read inside the payload.
BOOLEAN ReadTag(const UINT8 *Frame, UINTN FrameLength, UINTN Offset, PppoeTag *Tag) {
  const UINTN end = PayloadEnd(Frame, FrameLength);
  if (Offset > end) return FALSE;
  ByteReader payload(Frame + Offset, end - Offset);
  const UINT8 *header = payload.Take(kPppoeTagHeaderSize);
  if (header == nullptr) return FALSE;
  Tag->Type = ReadBigEndian16(header);
  Tag->Length = ReadBigEndian16(header + 2);
  Tag->Offset = Offset;
  Tag->Value = payload.Take(Tag->Length);
  return Tag->Value != nullptr && Tag->Type != (UINT16)PppoeTagType::End;
}

}  // namespace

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
  ByteReader payload(Frame + kPppoeHeaderSize, end - kPppoeHeaderSize);
  while (!payload.AtEnd()) {
    const UINT8 *header = payload.Take(kPppoeTagHeaderSize);
    const UINT16 type = header == nullptr ? 0 : ReadBigEndian16(header);
    const UINT16 length = header == nullptr ? 0 : ReadBigEndian16(header + 2);
    if (header == nullptr || payload.Take(length) == nullptr || (type == 0 && length != 0)) {
      DebugPrint(kDebugError, u"Tags is Invalid");
      return FALSE;
    }
    if (type == 0) break;  // the end of the list
  }
  return TRUE;
}

BOOLEAN FirstPppoeTag(const UINT8 *Frame, UINTN FrameLength, PppoeTag *Tag) {
  return ReadTag(Frame, FrameLength, kPppoeHeaderSize, Tag);
}

BOOLEAN NextPppoeTag(const UINT8 *Frame, UINTN FrameLength, PppoeTag *Tag) {
  return ReadTag(Frame, FrameLength, Tag->Offset + kPppoeTagHeaderSize + Tag->Length, Tag);
}

EFI_STATUS AddPppoeTag(UINT8 *Frame, UINTN Capacity, PppoeTagType Type, const VOID *Value, UINT16 Length) {
  auto &header = *(PppoeHeader *)Frame;
  const UINTN payload = ReadBigEndian16(header.PayloadLength);
  const UINTN grown = payload + kPppoeTagHeaderSize + Length;
  if (grown > kPppoeMaxDiscoveryPayload || kPppoeHeaderSize + grown > Capacity) return EFI_ABORTED;
  UINT8 *tag = Frame + kPppoeHeaderSize + payload;
  WriteBigEndian16(tag, (UINT16)Type);
  WriteBigEndian16(tag + 2, Length);
  if (Length != 0) std::memcpy(tag + kPppoeTagHeaderSize, Value, Length);
  WriteBigEndian16(header.PayloadLength, (UINT16)grown);
  return EFI_SUCCESS;
}

}  // namespace vexo
