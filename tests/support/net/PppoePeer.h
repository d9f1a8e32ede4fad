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

  // The authentication the LCP request asks for (CHAP with MD5 by default) and how the peer
  // answers: it checks the client's PAP account or CHAP response against name and secret.
  enum class Auth { None, Pap, Chap };
  void AskFor(Auth method);
  struct AuthScript {
    bool accept = true;  // Ack or Success when the account is right, else Nak or Failure
    bool silent = false; // no Ack, Nak or Challenge
    bool silentAfterSuccess = false;  // CHAP Success, then no IPCP request of its own
    std::string name = "user@isp";
    std::string secret = "s3cr3t-pw";
    Bytes challenge = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8};
    UINT8 challengeId = 0x31;
  };
  // The IPCP side: its own request (sent once authentication succeeded, or with its answer to
  // the client's first request when there is none), and its answers to the client's requests:
  // a Reject of what it refuses, else a Nak naming the address and DNS servers it assigns,
  // else an Ack.
  struct IpcpScript {
    bool enabled = false;
    bool answer = true;     // false: the client's requests get nothing
    bool terminate = false; // a Terminate-Request in place of an answer
    bool rejectAddress = false;
    bool rejectDns = false;  // options 129 and 131
    Bytes options = {3, 6, 10, 64, 0, 1};  // of its own request; what the client rejects goes
    Bytes address = {10, 64, 0, 2};
    Bytes dns1 = {10, 64, 0, 53};
    Bytes dns2 = {10, 64, 0, 54};
  };

  Script script;
  LcpScript lcp;
  AuthScript auth;
  IpcpScript ipcp;
  // What the LCP side saw: the client's Configure-Acks of our request.
  int lcpAcksReceived = 0;
  // What the other sides saw: accounts and responses that matched, the client's Acks of our
  // IPCP request and its Configure-Rejects of it.
  int authAccepted = 0;
  int ipcpAcksReceived = 0;
  std::vector<Bytes> ipcpRejectsReceived;
  // The client's session frames: PPP protocol and packet (after the 22 bytes of headers).
  std::function<void(UINT16 protocol, const Bytes &packet)> onPpp;

  // Forgets what was sent and goes back to the default script.
  void Reset() {
    script = Script();
    lcp = LcpScript();
    auth = AuthScript();
    ipcp = IpcpScript();
    lcpAcksReceived = authAccepted = ipcpAcksReceived = 0;
    ipcpRejectsReceived.clear();
    lcpRequested_ = ipcpRequested_ = false;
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
  void OnPap(const Bytes &packet);
  void OnChap(const Bytes &packet);
  void OnIpcp(const Bytes &packet);
  void Reply(UINT16 protocol, UINT8 code, UINT8 id, const Bytes &data);
  void RequestIpcp();
  Auth Asked() const;
  UINT8 lcpId_ = 0x80;
  UINT8 ipcpId_ = 0xA0;
  bool lcpRequested_ = false;
  bool ipcpRequested_ = false;
  Bytes Header(const Bytes &to, UINT16 type) const;

  std::shared_ptr<host::InProcessWire> wire_;
  Bytes mac_;
  Bytes client_;
  std::vector<Bytes> discovery_;
  std::vector<Bytes> session_;
};

}  // namespace vexo::test
