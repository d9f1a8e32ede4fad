// The DNS client's wire work: the standard A/IN query for a host name and the check of a reply
// against it. Replies are outside input: every read is bounded by the received length.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kDnsQueryBufferSize = 128;
inline constexpr UINTN kDnsMaxLabel = 31;
inline constexpr UINTN kDnsHeaderSize = 12;

// Writes the query into Query: the header with Id, the host name split at every "." into
// labels, QTYPE A and QCLASS IN. *Length receives the datagram's length, *NameLength the
// question name's length without its final zero byte. An empty label, a label over 31 bytes or
// a query over 128 bytes is EFI_INVALID_PARAMETER with nothing written.
EFI_STATUS BuildDnsQuery(UINT16 Id, const CHAR8 *HostName, UINT8 (&Query)[kDnsQueryBufferSize], UINTN *Length,
                         UINTN *NameLength);

// Checks a reply against the query it answers and takes the first A/IN answer's address.
// EFI_SUCCESS with *Address set; EFI_PROTOCOL_ERROR when a check fails; EFI_NOT_FOUND when no
// A/IN answer lies inside the reply. Each failure logs its line.
EFI_STATUS CheckDnsAnswer(const UINT8 *Query, UINTN NameLength, const UINT8 *Reply, UINTN ReplyLength,
                          EFI_IPv4_ADDRESS *Address);

}  // namespace vexo
