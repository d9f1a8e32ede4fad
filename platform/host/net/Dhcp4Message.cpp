/*
 * Turns a DhcpRequest into the bytes of a BOOTREQUEST and reads a server's BOOTREPLY back into a
 * DhcpReply. Both directions share one layout: a 236-byte header, four magic bytes, then options
 * as code, length and data. Building appends options to the zeroed fixed part, while parsing
 * checks that part first and then walks the options by their lengths. Neither keeps state, so
 * matching a reply to its request by xid and mac is left to the caller.
 */
#include "net/Dhcp4Message.h"

#include <cstring>

namespace vexo::host {
namespace {

constexpr size_t kHeaderSize = 236;
constexpr size_t kMagicOffset = kHeaderSize;
constexpr size_t kOptionsOffset = kHeaderSize + 4;
constexpr size_t kMinimumBootp = 300;
constexpr UINT8 kMagic[4] = {99, 130, 83, 99};

enum Option : UINT8 {
  kPad = 0,
  kSubnetMask = 1,
  kRouter = 3,
  kRequestedAddress = 50,
  kLeaseTime = 51,
  kMessageType = 53,
  kServerId = 54,
  kEnd = 255,
};

void PutAddress(std::vector<UINT8> &out, size_t at, const EFI_IPv4_ADDRESS &a) { std::memcpy(&out[at], a.Addr, 4); }

void PutOption(std::vector<UINT8> &out, UINT8 code, const EFI_IPv4_ADDRESS &a) {
  out.insert(out.end(), {code, 4, a.Addr[0], a.Addr[1], a.Addr[2], a.Addr[3]});
}

bool IsZero(const EFI_IPv4_ADDRESS &a) { return (a.Addr[0] | a.Addr[1] | a.Addr[2] | a.Addr[3]) == 0; }

}  // namespace

std::vector<UINT8> BuildDhcpRequest(const DhcpRequest &request) {
  // Starts with 240 zero bytes, so header fields not set below go out as zero and the indexed
  // writes stay in range.
  std::vector<UINT8> out(kOptionsOffset, 0);
  out[0] = 1;  // BOOTREQUEST
  out[1] = 1;  // Ethernet
  out[2] = 6;
  out[4] = (UINT8)(request.xid >> 24);
  out[5] = (UINT8)(request.xid >> 16);
  out[6] = (UINT8)(request.xid >> 8);
  out[7] = (UINT8)request.xid;
  out[10] = 0x80;  // broadcast: the client has no address to receive a unicast on
  PutAddress(out, 12, request.clientAddress);
  std::memcpy(&out[28], request.mac, 6);
  std::memcpy(&out[kMagicOffset], kMagic, 4);
  out.insert(out.end(), {kMessageType, 1, (UINT8)request.type});
  if (!IsZero(request.requestedAddress)) PutOption(out, kRequestedAddress, request.requestedAddress);
  if (!IsZero(request.serverId)) PutOption(out, kServerId, request.serverId);
  out.insert(out.end(), request.extraOptions.begin(), request.extraOptions.end());
  out.push_back(kEnd);
  // The padding follows the end option, where a reader has already stopped. A bare DISCOVER is 240
  // + 3 + 1 = 244 bytes and gains 56.
  if (out.size() < kMinimumBootp) out.resize(kMinimumBootp, kPad);
  return out;
}

bool ParseDhcpReply(std::span<const UINT8> bytes, DhcpReply *reply) {
  *reply = DhcpReply{};
  // The size test must come first, as it makes the fixed-offset reads here and below valid.
  if (bytes.size() < kOptionsOffset || bytes[0] != 2 || bytes[1] != 1 || bytes[2] != 6 ||
      std::memcmp(&bytes[kMagicOffset], kMagic, 4) != 0) {
    return false;
  }
  reply->xid = (UINT32)bytes[4] << 24 | (UINT32)bytes[5] << 16 | (UINT32)bytes[6] << 8 | bytes[7];
  std::memcpy(reply->yourAddress.Addr, &bytes[16], 4);
  std::memcpy(reply->mac, &bytes[28], 6);
  bool typed = false;
  size_t at = kOptionsOffset;
  while (at < bytes.size()) {
    const UINT8 code = bytes[at];
    if (code == kPad) {
      ++at;
      continue;
    }
    if (code == kEnd) {
      break;
    }
    // The first test guards the read of the length byte, the second the data. With 245 bytes, an
    // option at 243 claiming 4 bytes would end at 249 and is refused.
    if (at + 2 > bytes.size() || at + 2 + bytes[at + 1] > bytes.size()) {
      return false;  // an option running past the datagram
    }
    const UINT8 length = bytes[at + 1];
    const UINT8 *data = &bytes[at + 2];
    switch (code) {
      case kMessageType:
        if (length >= 1) {
          reply->type = (DhcpMessageType)data[0];
          typed = true;
        }
        break;
      case kSubnetMask:
        // An option of the wrong length is skipped, not refused; its field keeps the value it had.
        if (length == 4) std::memcpy(reply->subnetMask.Addr, data, 4);
        break;
      case kRouter:
        if (length >= 4) std::memcpy(reply->router.Addr, data, 4);  // the first router
        break;
      case kServerId:
        if (length == 4) std::memcpy(reply->serverId.Addr, data, 4);
        break;
      case kLeaseTime:
        if (length == 4) reply->leaseSeconds = (UINT32)data[0] << 24 | (UINT32)data[1] << 16 | (UINT32)data[2] << 8 | data[3];
        break;
      default:
        break;
    }
    at += 2 + length;
  }
  return typed;
}

}  // namespace vexo::host
