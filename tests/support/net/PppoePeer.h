// An access concentrator of our own on an InProcessWire: it answers PADI with PADO and PADR with
// PADS as its script says (Service-Names, AC-Name, cookies, error tags, broadcast offers, frames
// whose tags or stated length lie), sends PADT and session frames on request, and hands the
// client's session frames to an optional PPP side. Everything the client sent is kept.
#pragma once

#include "net/InProcessWire.h"

#include <uefi/Uefi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexo::test {

class PppoePeer {
 public:
  using Bytes = std::vector<UINT8>;
  static constexpr UINT8 kPadi = 0x09, kPado = 0x07, kPadr = 0x19, kPads = 0x65, kPadt = 0xA7;

  struct Script {
    bool answerPadi = true;
    bool answerPadr = true;
    std::optional<std::string> offerServiceName = std::string("BIOS");  // nullopt: no tag
    std::optional<std::string> acName = std::string("vexo-ac");
    Bytes cookie;                 // empty: no AC-Cookie tag
    bool broadcastPado = false;
    UINT16 padoErrorTag = 0;      // 0: none
    UINT16 padsErrorTag = 0;
    UINT16 sessionId = 0x2A01;    // of the PADS (0 with an error tag is a refusal)
    std::optional<std::string> padsServiceName = std::string("BIOS");
    Bytes padoExtraBytes;         // appended to the PADO's tags, counted in its length
    int padoLengthSurplus = 0;    // added to the PADO's stated length only
  };

  PppoePeer(std::shared_ptr<host::InProcessWire> wire, Bytes mac) : wire_(std::move(wire)), mac_(std::move(mac)) {
    wire_->Plug([this](std::span<const UINT8> frame) { OnFrame(Bytes(frame.begin(), frame.end())); });
  }

  // The LCP side: it acknowledges the client's Configure-Requests and sends its own with these
  // options, before its Ack (requestFirst: the client goes through Ack-Sent) or after it (the
  // client goes through Ack-Rcvd); it answers Echo-Requests.
  struct LcpScript {
    bool enabled = false;
    bool requestFirst = false;
    Bytes options = {1, 4, 0x05, 0xD4, 3, 5, 0xC2, 0x23, 5, 5, 6, 0x50, 0x45, 0x45, 0x52};
    UINT32 magic = 0x50454552;
  };

  Script script;
  LcpScript lcp;
  // What the LCP side saw: the client's Configure-Acks of our request.
  int lcpAcksReceived = 0;
  // The client's session frames: PPP protocol and packet (after the 22 bytes of headers).
  std::function<void(UINT16 protocol, const Bytes &packet)> onPpp;

  // Forgets what was sent and goes back to the default script.
  void Reset() {
    script = Script();
    lcp = LcpScript();
    lcpAcksReceived = 0;
    lcpRequested_ = false;
    client_.clear();
    discovery_.clear();
    session_.clear();
  }
  const Bytes &Mac() const { return mac_; }
  const Bytes &ClientMac() const { return client_; }
  // The discovery frames the client sent with this code, whole.
  std::vector<Bytes> Sent(UINT8 code) const;
  const std::vector<Bytes> &SessionFrames() const { return session_; }

  // Frames to the client (queued until its MNP is next polled).
  void Inject(const Bytes &frame) { wire_->Inject(frame); }
  Bytes Discovery(UINT8 code, UINT16 session, const Bytes &tags, int lengthSurplus = 0) const;
  void SendPadt(UINT16 session) { Inject(Discovery(kPadt, session, {})); }
  // A session frame carrying a PPP packet; the session id, source and destination default to
  // the session's.
  Bytes SessionFrame(UINT16 protocol, const Bytes &packet, std::optional<UINT16> session = std::nullopt,
                     std::optional<Bytes> from = std::nullopt) const;
  void SendPpp(UINT16 protocol, const Bytes &packet) { Inject(SessionFrame(protocol, packet)); }

  static Bytes Tag(UINT16 type, const Bytes &value);
  static Bytes Tag(UINT16 type, const std::string &value) { return Tag(type, Bytes(value.begin(), value.end())); }
  // The value of the first tag of this type in a discovery frame, or nullopt.
  static std::optional<Bytes> FindTag(const Bytes &frame, UINT16 type);

 private:
  void OnFrame(const Bytes &frame);
  void OnLcp(const Bytes &packet);
  UINT8 lcpId_ = 0x80;
  bool lcpRequested_ = false;
  Bytes Header(const Bytes &to, UINT16 type) const;

  std::shared_ptr<host::InProcessWire> wire_;
  Bytes mac_;
  Bytes client_;
  std::vector<Bytes> discovery_;
  std::vector<Bytes> session_;
};

}  // namespace vexo::test
