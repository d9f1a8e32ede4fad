#include "support/net/PppoePeer.h"

namespace vexo::test {
namespace {

constexpr UINT16 kDiscoveryType = 0x8863;
constexpr UINT16 kSessionType = 0x8864;
constexpr UINT16 kServiceName = 0x0101, kAcName = 0x0102, kHostUniq = 0x0103, kAcCookie = 0x0104;

void Append(PppoePeer::Bytes &to, const PppoePeer::Bytes &bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

UINT16 Read16(const PppoePeer::Bytes &b, size_t at) { return (UINT16)(b[at] << 8 | b[at + 1]); }

}  // namespace

PppoePeer::Bytes PppoePeer::Tag(UINT16 type, const Bytes &value) {
  Bytes tag = {(UINT8)(type >> 8), (UINT8)type, (UINT8)(value.size() >> 8), (UINT8)value.size()};
  Append(tag, value);
  return tag;
}

std::optional<PppoePeer::Bytes> PppoePeer::FindTag(const Bytes &frame, UINT16 type) {
  if (frame.size() < 20) return std::nullopt;
  const size_t end = std::min(frame.size(), (size_t)20 + Read16(frame, 18));
  for (size_t at = 20; at + 4 <= end;) {
    const UINT16 t = Read16(frame, at), length = Read16(frame, at + 2);
    if (at + 4 + length > end) break;
    if (t == type) return Bytes(frame.begin() + (long)at + 4, frame.begin() + (long)(at + 4 + length));
    at += 4 + length;
  }
  return std::nullopt;
}

std::vector<PppoePeer::Bytes> PppoePeer::Sent(UINT8 code) const {
  std::vector<Bytes> out;
  for (const Bytes &f : discovery_) {
    if (f[15] == code) out.push_back(f);
  }
  return out;
}

PppoePeer::Bytes PppoePeer::Header(const Bytes &to, UINT16 type) const {
  Bytes frame = to;
  Append(frame, mac_);
  frame.push_back((UINT8)(type >> 8));
  frame.push_back((UINT8)type);
  return frame;
}

PppoePeer::Bytes PppoePeer::Discovery(UINT8 code, UINT16 session, const Bytes &tags, int lengthSurplus) const {
  Bytes frame = Header(client_.empty() ? Bytes(6, 0xFF) : client_, kDiscoveryType);
  const UINT16 length = (UINT16)((int)tags.size() + lengthSurplus);
  Append(frame, {0x11, code, (UINT8)(session >> 8), (UINT8)session, (UINT8)(length >> 8), (UINT8)length});
  Append(frame, tags);
  return frame;
}

PppoePeer::Bytes PppoePeer::SessionFrame(UINT16 protocol, const Bytes &packet, std::optional<UINT16> session,
                                         std::optional<Bytes> from) const {
  const UINT16 id = session.value_or(script.sessionId);
  Bytes frame = client_;
  Append(frame, from.value_or(mac_));
  Append(frame, {(UINT8)(kSessionType >> 8), (UINT8)kSessionType});
  const UINT16 length = (UINT16)(packet.size() + 2);
  Append(frame, {0x11, 0x00, (UINT8)(id >> 8), (UINT8)id, (UINT8)(length >> 8), (UINT8)length, (UINT8)(protocol >> 8),
                 (UINT8)protocol});
  Append(frame, packet);
  return frame;
}

void PppoePeer::OnLcp(const Bytes &packet) {
  if (packet.size() < 4) return;
  const size_t length = std::min(packet.size(), (size_t)Read16(packet, 2));
  auto reply = [&](UINT8 code, UINT8 id, const Bytes &data) {
    Bytes p = {code, id, (UINT8)((data.size() + 4) >> 8), (UINT8)(data.size() + 4)};
    Append(p, data);
    SendPpp(0xC021, p);
  };
  auto request = [&] {
    lcpRequested_ = true;
    reply(1, ++lcpId_, lcp.options);
  };
  const Bytes data(packet.begin() + 4, packet.begin() + (long)std::max<size_t>(length, 4));
  switch (packet[0]) {
    case 1:  // the client's Configure-Request
      if (lcp.requestFirst && !lcpRequested_) request();
      reply(2, packet[1], data);
      if (!lcpRequested_) request();
      break;
    case 2:
      if (packet[1] == lcpId_) ++lcpAcksReceived;
      break;
    case 9:
      if (data.size() >= 4) {
        Bytes echo = data;
        echo[0] = (UINT8)(lcp.magic >> 24);
        echo[1] = (UINT8)(lcp.magic >> 16);
        echo[2] = (UINT8)(lcp.magic >> 8);
        echo[3] = (UINT8)lcp.magic;
        reply(10, packet[1], echo);
      }
      break;
    default:
      break;
  }
}

void PppoePeer::OnFrame(const Bytes &frame) {
  if (frame.size() < 20) return;
  const UINT16 type = Read16(frame, 12);
  if (type == kSessionType) {
    session_.push_back(frame);
    if (frame.size() < 22) return;
    const Bytes packet(frame.begin() + 22, frame.end());
    if (onPpp) onPpp(Read16(frame, 20), packet);
    if (lcp.enabled && Read16(frame, 20) == 0xC021) OnLcp(packet);
    return;
  }
  if (type != kDiscoveryType) return;
  discovery_.push_back(frame);
  client_.assign(frame.begin() + 6, frame.begin() + 12);
  const std::optional<Bytes> uniq = FindTag(frame, kHostUniq);
  Bytes tags;
  if (frame[15] == kPadi && script.answerPadi) {
    if (script.offerServiceName) Append(tags, Tag(kServiceName, *script.offerServiceName));
    if (script.acName) Append(tags, Tag(kAcName, *script.acName));
    if (uniq) Append(tags, Tag(kHostUniq, *uniq));
    if (!script.cookie.empty()) Append(tags, Tag(kAcCookie, script.cookie));
    if (script.padoErrorTag != 0) Append(tags, Tag(script.padoErrorTag, std::string("refused")));
    Append(tags, script.padoExtraBytes);
    Bytes pado = Discovery(kPado, 0, tags, script.padoLengthSurplus);
    if (script.broadcastPado) std::fill(pado.begin(), pado.begin() + 6, 0xFF);
    Inject(pado);
  } else if (frame[15] == kPadr && script.answerPadr) {
    if (script.padsServiceName) Append(tags, Tag(kServiceName, *script.padsServiceName));
    if (uniq) Append(tags, Tag(kHostUniq, *uniq));
    if (script.padsErrorTag != 0) Append(tags, Tag(script.padsErrorTag, std::string("refused")));
    Inject(Discovery(kPads, script.padsErrorTag != 0 ? 0 : script.sessionId, tags));
  }
}

}  // namespace vexo::test
