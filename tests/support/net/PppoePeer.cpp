/*
 * Plays the server end of PPPoE and PPP, driven by the frames the client sends. OnFrame sorts them
 * by EtherType: a discovery frame sets client_ and may get a PADO or PADS, while a session frame
 * goes to onPpp and then to the handler of its PPP protocol. The stages lead into each other: an
 * Ack of our LCP request brings the CHAP challenge, and accepted credentials bring our IPCP
 * request. Session frames are addressed to client_, so a discovery frame has to arrive before one
 * is sent.
 */
#include "support/net/PppoePeer.h"

#include <openssl/evp.h>

namespace vexo::test {
namespace {

constexpr UINT16 kDiscoveryType = 0x8863;
constexpr UINT16 kSessionType = 0x8864;
constexpr UINT16 kServiceName = 0x0101, kAcName = 0x0102, kHostUniq = 0x0103, kAcCookie = 0x0104;

void Append(PppoePeer::Bytes &to, const PppoePeer::Bytes &bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

UINT16 Read16(const PppoePeer::Bytes &b, size_t at) { return (UINT16)(b[at] << 8 | b[at + 1]); }

}  // namespace

// Type and length go out high byte first: type 0x0101 with "BIOS" gives 01 01 00 04 and the four
// letters.
PppoePeer::Bytes PppoePeer::Tag(UINT16 type, const Bytes &value) {
  Bytes tag = {(UINT8)(type >> 8), (UINT8)type, (UINT8)(value.size() >> 8), (UINT8)value.size()};
  Append(tag, value);
  return tag;
}

std::optional<PppoePeer::Bytes> PppoePeer::FindTag(const Bytes &frame, UINT16 type) {
  if (frame.size() < 20) return std::nullopt;
  // Tags start at 20, after 14 bytes of Ethernet and 6 of PPPoE header. The stated length keeps
  // padding from being read as tags, and the frame's size bounds a length that is too large: 60
  // bytes stating 16 end at 36.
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
    // Byte 15 is the PPPoE code; it exists because OnFrame keeps no frame under 20 bytes.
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
  // Until a client has been heard the frame goes to the broadcast address.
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
  // The PPPoE length counts the two protocol bytes too: a 4-byte packet states 6.
  const UINT16 length = (UINT16)(packet.size() + 2);
  Append(frame, {0x11, 0x00, (UINT8)(id >> 8), (UINT8)id, (UINT8)(length >> 8), (UINT8)length, (UINT8)(protocol >> 8),
                 (UINT8)protocol});
  Append(frame, packet);
  return frame;
}

// The length field includes its own 4-byte header, so one data byte gives 5.
void PppoePeer::Reply(UINT16 protocol, UINT8 code, UINT8 id, const Bytes &data) {
  Bytes p = {code, id, (UINT8)((data.size() + 4) >> 8), (UINT8)(data.size() + 4)};
  Append(p, data);
  SendPpp(protocol, p);
}

void PppoePeer::AskFor(Auth method) {
  // Replaces the whole option list: an MRU of 1492 (0x05D4) and the magic number, written out here
  // and not read from lcp.magic.
  lcp.options = {1, 4, 0x05, 0xD4, 5, 6, 0x50, 0x45, 0x45, 0x52};
  if (method == Auth::Chap) Append(lcp.options, {3, 5, 0xC2, 0x23, 5});
  if (method == Auth::Pap) Append(lcp.options, {3, 4, 0xC0, 0x23});
}

// Reads the method back from the options really sent, so a test that edits lcp.options directly is
// followed too. A length under 2 ends the walk, which would otherwise never advance on 0. An
// authentication option other than 0xC223 counts as PAP.
PppoePeer::Auth PppoePeer::Asked() const {
  for (size_t at = 0; at + 4 <= lcp.options.size() && lcp.options[at + 1] >= 2; at += lcp.options[at + 1]) {
    if (lcp.options[at] != 3) continue;
    return Read16(lcp.options, at + 2) == 0xC223 ? Auth::Chap : Auth::Pap;
  }
  return Auth::None;
}

void PppoePeer::RequestIpcp() {
  if (!ipcp.enabled) return;
  ipcpRequested_ = true;
  // A new id for each request lets OnIpcp tell an Ack of the latest from an older one.
  Reply(0x8021, 1, ++ipcpId_, ipcp.options);
}

void PppoePeer::OnPap(const Bytes &packet) {
  if (packet.size() < 6 || packet[0] != 1 || auth.silent) return;
  const size_t nameLength = packet[4];
  // The first test has to come first, as it proves that the password's length byte can be read.
  // For "user@isp" that byte is at 13 and the password starts at 14.
  if (packet.size() < 6 + nameLength || packet.size() < 6 + nameLength + packet[5 + nameLength]) return;
  const std::string name(packet.begin() + 5, packet.begin() + 5 + (long)nameLength);
  const std::string password(packet.begin() + 6 + (long)nameLength,
                             packet.begin() + 6 + (long)nameLength + packet[5 + nameLength]);
  const bool ok = auth.accept && name == auth.name && password == auth.secret;
  authAccepted += ok ? 1 : 0;
  Reply(0xC023, ok ? 2 : 3, packet[1], {0});
  // Follows the Ack, so the client sees its authentication finish before IPCP begins.
  if (ok) RequestIpcp();
}

void PppoePeer::OnChap(const Bytes &packet) {
  // 21 is the 4-byte header, the size byte and the 16-byte MD5 value; the name follows.
  if (packet.size() < 21 || packet[0] != 2 || packet[4] != 16) return;
  // The CHAP digest covers the id, the secret and the challenge, in this order.
  Bytes input = {packet[1]};
  Append(input, Bytes(auth.secret.begin(), auth.secret.end()));
  Append(input, auth.challenge);
  UINT8 md5[16];
  unsigned int size = 0;
  EVP_Digest(input.data(), input.size(), md5, &size, EVP_md5(), nullptr);
  const std::string name(packet.begin() + 21, packet.end());
  const bool ok = auth.accept && packet[1] == auth.challengeId &&
                  Bytes(md5, md5 + 16) == Bytes(packet.begin() + 5, packet.begin() + 21) && name == auth.name;
  authAccepted += ok ? 1 : 0;
  Reply(0xC223, ok ? 3 : 4, packet[1], {});
  if (ok && !auth.silentAfterSuccess) RequestIpcp();
}

void PppoePeer::OnIpcp(const Bytes &packet) {
  if (!ipcp.enabled || packet.size() < 4) return;
  const size_t length = std::min(packet.size(), (size_t)Read16(packet, 2));
  // The lower bound of 4 yields empty data when the stated length is shorter than the header,
  // instead of a range that runs backwards.
  const Bytes data(packet.begin() + 4, packet.begin() + (long)std::max<size_t>(length, 4));
  switch (packet[0]) {
    case 1: {
      if (ipcp.terminate) {
        Reply(0x8021, 5, ++ipcpId_, {});
        break;
      }
      if (!ipcp.answer) break;
      Bytes reject, nak;
      // Stops at an option shorter than its own two-byte header or running past the data, so the
      // slices below stay in range.
      for (size_t at = 0; at + 2 <= data.size() && data[at + 1] >= 2 && at + data[at + 1] <= data.size();
           at += data[at + 1]) {
        const Bytes option(data.begin() + (long)at, data.begin() + (long)(at + data[at + 1]));
        const UINT8 type = option[0];
        if ((type == 3 && ipcp.rejectAddress) || ((type == 129 || type == 131) && ipcp.rejectDns)) {
          Append(reject, option);
          // A refused option must not appear in the Nak as well.
          continue;
        }
        const Bytes &assigned = type == 3 ? ipcp.address : type == 129 ? ipcp.dns1 : ipcp.dns2;
        if ((type == 3 || type == 129 || type == 131) && Bytes(option.begin() + 2, option.end()) != assigned) {
          Append(nak, {type, 6});
          Append(nak, assigned);
        }
      }
      // Reject outranks Nak: wrong values are named only once the client has dropped what is
      // refused.
      if (!reject.empty()) Reply(0x8021, 4, packet[1], reject);
      else if (!nak.empty()) Reply(0x8021, 3, packet[1], nak);
      else Reply(0x8021, 2, packet[1], data);
      // Without authentication nothing else starts our request. The flag keeps a client's repeated
      // requests from sending it again.
      if (!ipcpRequested_ && Asked() == Auth::None) RequestIpcp();
      break;
    }
    case 2:
      if (packet[1] == ipcpId_) ++ipcpAcksReceived;
      break;
    case 4: {  // the client refused options of our request: the next one goes without them
      ipcpRejectsReceived.push_back(data);
      Bytes kept;
      for (size_t at = 0; at + 2 <= ipcp.options.size() && ipcp.options[at + 1] >= 2; at += ipcp.options[at + 1]) {
        bool refused = false;
        for (size_t r = 0; r + 2 <= data.size() && data[r + 1] >= 2; r += data[r + 1]) {
          // Options are matched by type alone, whatever value the client returned.
          refused |= data[r] == ipcp.options[at];
        }
        const auto option = ipcp.options.begin() + (long)at;
        if (!refused) Append(kept, Bytes(option, option + ipcp.options[at + 1]));
      }
      // Stored before the request, which reads this list. If the default address option is
      // refused, the next request carries no options.
      ipcp.options = kept;
      RequestIpcp();
      break;
    }
    default:
      break;
  }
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
      // lcpRequested_ holds our request to one, before or after the Ack, even when the client
      // repeats its own.
      if (lcp.requestFirst && !lcpRequested_) request();
      // Returns the client's options unchanged, so whatever it asks for is accepted.
      reply(2, packet[1], data);
      if (!lcpRequested_) request();
      break;
    case 2:
      // An Ack with another id neither counts nor sets off a challenge.
      if (packet[1] != lcpId_) break;
      ++lcpAcksReceived;
      // The link is open on our side: CHAP challenges now.
      if (Asked() == Auth::Chap && !auth.silent) {
        // Size byte, challenge, then the name "ac": 11 bytes with the default challenge.
        Bytes challenge = {(UINT8)auth.challenge.size()};
        Append(challenge, auth.challenge);
        Append(challenge, Bytes{'a', 'c'});
        Reply(0xC223, 1, auth.challengeId, challenge);
      }
      break;
    case 9:
      if (data.size() >= 4) {
        // Only the first four bytes, the magic number, become ours; the rest goes back as
        // received.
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
    // Runs before the built-in handlers and whether or not they are enabled, so frames it injects
    // are queued ahead of their answers.
    if (onPpp) onPpp(Read16(frame, 20), packet);
    const UINT16 protocol = Read16(frame, 20);
    if (lcp.enabled && protocol == 0xC021) OnLcp(packet);
    if (lcp.enabled && protocol == 0xC023) OnPap(packet);
    if (lcp.enabled && protocol == 0xC223) OnChap(packet);
    if (protocol == 0x8021) OnIpcp(packet);
    return;
  }
  if (type != kDiscoveryType) return;
  discovery_.push_back(frame);
  // Taken from the source address before any answer is built, because Discovery sends to it.
  client_.assign(frame.begin() + 6, frame.begin() + 12);
  // Goes back unchanged in both answers, so the client can match them to its request.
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
    // Changes the destination of the finished frame only; client_ still holds the client's
    // address.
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
