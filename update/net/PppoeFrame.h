// PPPoE frames (RFC 2516) as the PPPoE client reads and builds them: the Ethernet and PPPoE
// header, the header check, the tag walk and the tag writer. Received frames are outside input:
// every read is bounded by the frame's length as well as by its stated payload length.
#pragma once

#include <uefi/Uefi.h>

#include "update/net/NetBytes.h"
#include "update/net/PppoeRecords.h"

namespace vexo {

inline constexpr UINT16 kPppoeDiscoveryType = 0x8863;
inline constexpr UINT16 kPppoeSessionType = 0x8864;
inline constexpr UINT8 kPppoeVersionType = 0x11;
inline constexpr UINTN kPppoeHeaderSize = 20;
inline constexpr UINTN kPppoeTagHeaderSize = 4;
inline constexpr UINT16 kPppoeMaxDiscoveryPayload = 1484;

enum class PppoeCode : UINT8 { Session = 0x00, Pado = 0x07, Padi = 0x09, Padr = 0x19, Pads = 0x65, Padt = 0xA7 };

enum class PppoeTagType : UINT16 {
  End = 0x0000,
  ServiceName = 0x0101,
  AcName = 0x0102,
  HostUniq = 0x0103,
  AcCookie = 0x0104,
  ServiceNameError = 0x0201,
  AcSystemError = 0x0202,
  GenericError = 0x0203,
};

#pragma pack(push, 1)
// Multi-byte fields are in network order as on the wire (update/net/NetBytes.h).
struct PppoeHeader {
  UINT8 Destination[6];
  UINT8 Source[6];
  UINT8 EtherType[2];
  UINT8 VersionType;
  UINT8 Code;
  UINT8 SessionId[2];
  UINT8 PayloadLength[2];
};
#pragma pack(pop)
static_assert(sizeof(PppoeHeader) == kPppoeHeaderSize);
static_assert(offsetof(PppoeHeader, EtherType) == 12);
static_assert(offsetof(PppoeHeader, VersionType) == 14);
static_assert(offsetof(PppoeHeader, SessionId) == 16);
static_assert(offsetof(PppoeHeader, PayloadLength) == 18);


// One tag of a frame's payload; Value points into the frame.
struct PppoeTag {
  UINT16 Type;
  UINT16 Length;
  const UINT8 *Value;
  UINTN Offset;  // of the tag's header in the frame
};

// Version and type 0x11 ("Wrong Type: 0x%x") and a payload inside the frame ("Wrong Length:
// %d"): EFI_SUCCESS, or EFI_ABORTED with the line logged. A frame shorter than the header too.
EFI_STATUS CheckSessionFrame(const UINT8 *Frame, UINTN FrameLength);
// The discovery tags end inside the payload: every tag's header and value fit, and a tag of
// type 0 ends the list only with length 0. FALSE logs "Tags is Invalid". The frame must have
// passed CheckSessionFrame.
BOOLEAN ValidatePppoeTags(const UINT8 *Frame, UINTN FrameLength);
// The tag walk: FALSE when there is none (no payload, fewer than four bytes left for a header,
// a value past the payload, or a tag of type 0).
BOOLEAN FirstPppoeTag(const UINT8 *Frame, UINTN FrameLength, PppoeTag *Tag);
BOOLEAN NextPppoeTag(const UINT8 *Frame, UINTN FrameLength, PppoeTag *Tag);
// Appends a tag to a frame being built in a buffer of Capacity bytes: EFI_ABORTED, with nothing
// added, when the payload would exceed 1,484 bytes or the buffer.
EFI_STATUS AddPppoeTag(UINT8 *Frame, UINTN Capacity, PppoeTagType Type, const VOID *Value, UINT16 Length);

// Discovery frames, each a new zero-filled pool block sized for its tags (the caller sends and
// frees it); nullptr without pool. *Length receives the frame's length.
// PADI: broadcast from the own MAC, the configured Service-Name and the Host-Uniq counter (its
// four bytes in little-endian order).
UINT8 *BuildPadi(const PppoeConfig *Config, const PppoeAddress *Address, UINT32 HostUniq, UINTN *Length);
// PADR: to the access concentrator, the Service-Name when one is configured, the Host-Uniq
// counter and the AC-Cookie when the offer carried one.
UINT8 *BuildPadr(const PppoeConfig *Config, const PppoeAddress *Address, UINT32 HostUniq, UINTN *Length);
// PADT: to the access concentrator with the session id and no tags.
UINT8 *BuildPadt(const PppoeAddress *Address, UINTN *Length);
// A session frame for a PPP packet of PacketLength bytes: the header from the template, the
// payload length PacketLength + 2 and the protocol at offset 20; the packet goes at offset 22.
UINT8 *BuildPppSessionFrame(const PppoeAddress *Address, UINT16 PacketLength, UINT16 Protocol);

}  // namespace vexo
