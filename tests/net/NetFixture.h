// A Platform with the host network and two NICs (the second one is where the real-peer tests
// go), an agent handle to open children BY_DRIVER as a driver does, and the flag-setting token
// events that the network client uses.
#pragma once

#include "PlatformFixture.h"

#include "net/HostNetwork.h"
#include "net/HostNic.h"
#include "net/NetNamespace.h"

#include <uefi/Ip4Config.h>
#include <uefi/ServiceBinding.h>
#include <uefi/Tcp4.h>
#include <uefi/Udp4.h>

#include <string>
#include <vector>

namespace vexo::test {

inline constexpr UINT32 kSegment = 4096;  // the network client's receive buffer

// A standard DNS query for the A record of name.
inline std::vector<UINT8> DnsQuery(UINT16 id, const std::string &name) {
  std::vector<UINT8> q = {(UINT8)(id >> 8), (UINT8)id, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  size_t start = 0;
  while (start <= name.size()) {
    size_t dot = name.find('.', start);
    std::string label = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    q.push_back((UINT8)label.size());
    q.insert(q.end(), label.begin(), label.end());
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  q.insert(q.end(), {0, 0, 1, 0, 1});
  return q;
}


class NetFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    if (UsesNamespace()) {
      std::string why;
      ns_ = host::NetNamespace::Start(&why);
      if (!ns_) {
        GTEST_SKIP() << "no network namespace for the test: " << why;
      }
    }
    PlatformFixture::SetUp();
    network_ = &host::AttachHostNetwork(platform(), NetworkOptions());
    AddNics();
    static UINT8 agentMarker;
    agent_ = InstallFakeProtocol(kAgentGuid, &agentMarker);
  }

  void TearDown() override {
    for (EFI_EVENT event : events_) {
      bs()->CloseEvent(event);
    }
    PlatformFixture::TearDown();
  }

  // Two NICs on 192.0.2.0/24 (the second one is where the real-peer tests go).
  virtual void AddNics() {
    for (int i = 0; i < 2; ++i) {
      host::NicOptions nic;
      nic.mac[5] = (UINT8)(0x10 + i);
      nic.stationAddress = host::Ipv4(192, 0, 2, (UINT8)(10 + i));
      nic.subnetMask = host::Ipv4(255, 255, 255, 0);
      nic.gateway = host::Ipv4(192, 0, 2, 1);
      CustomizeNic(i, nic);
      EFI_HANDLE handle = nullptr;
      ASSERT_EQ(network_->AddNic(nic, &handle), EFI_SUCCESS);
      nics_.push_back(handle);
    }
  }
  void AddNicHandle(EFI_HANDLE handle) { nics_.push_back(handle); }

  virtual host::NetworkOptions NetworkOptions() { return {}; }
  // A fixture whose NICs go into the project's namespace; without one the test skips.
  virtual bool UsesNamespace() { return false; }
  // Puts a NIC's sockets (and frames, when asked) into the namespace.
  void PutInNamespace(host::NicOptions &nic, host::FrameBackendKind frames = host::FrameBackendKind::None) {
    nic.sockets = host::SocketBackendKind::Namespace;
    nic.frames = frames;
    nic.ns = ns_;
  }
  virtual void CustomizeNic(int index, host::NicOptions &nic) {}

  host::HostNetwork &network() { return *network_; }
  EFI_HANDLE Nic(int index) const { return nics_[index]; }
  EFI_HANDLE Agent() const { return agent_; }

  EFI_SERVICE_BINDING_PROTOCOL *Binding(int nic, const EFI_GUID &guid) {
    VOID *binding = nullptr;
    EFI_GUID copy = guid;
    EXPECT_EQ(bs()->HandleProtocol(Nic(nic), &copy, &binding), EFI_SUCCESS);
    return static_cast<EFI_SERVICE_BINDING_PROTOCOL *>(binding);
  }

  // CreateChild on the NIC's binding and OpenProtocol BY_DRIVER, as the network client does.
  template <class Protocol>
  Protocol *OpenChild(int nic, const EFI_GUID &bindingGuid, const EFI_GUID &protocolGuid, EFI_HANDLE *child) {
    *child = nullptr;
    EXPECT_EQ(Binding(nic, bindingGuid)->CreateChild(Binding(nic, bindingGuid), child), EFI_SUCCESS);
    VOID *iface = nullptr;
    EFI_GUID copy = protocolGuid;
    EXPECT_EQ(bs()->OpenProtocol(*child, &copy, &iface, Agent(), *child, EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_SUCCESS);
    return static_cast<Protocol *>(iface);
  }

  EFI_STATUS CloseChild(int nic, const EFI_GUID &bindingGuid, const EFI_GUID &protocolGuid, EFI_HANDLE child) {
    EFI_GUID copy = protocolGuid;
    EXPECT_EQ(bs()->CloseProtocol(child, &copy, Agent(), child), EFI_SUCCESS);
    return Binding(nic, bindingGuid)->DestroyChild(Binding(nic, bindingGuid), child);
  }

  // A completion event whose notify sets *flag, at TPL_CALLBACK.
  EFI_EVENT FlagEvent(bool *flag) {
    EFI_EVENT event = nullptr;
    EXPECT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, &SetFlag, flag, &event), EFI_SUCCESS);
    events_.push_back(event);
    return event;
  }

  // Calls poll until *flag is set; false after maxPolls.
  int segments_ = 0;  // segments ReceiveSegment took
  std::shared_ptr<host::NetNamespace> ns_;

  // TCP4 exchanges as the network client makes them, each waited for with Poll.
  EFI_STATUS ConnectAndWait(EFI_TCP4_PROTOCOL *tcp) {
    bool done = false;
    EFI_TCP4_CONNECTION_TOKEN token{{FlagEvent(&done), EFI_SUCCESS}};
    EXPECT_EQ(tcp->Connect(tcp, &token), EFI_SUCCESS);
    EXPECT_TRUE(PollUntil(done, [&] { tcp->Poll(tcp); }));
    return token.CompletionToken.Status;
  }

  EFI_STATUS SendAndWait(EFI_TCP4_PROTOCOL *tcp, std::string text) {
    bool done = false;
    // Two fragments: every fragment goes out, in order.
    const UINT32 half = (UINT32)text.size() / 2;
    EFI_TCP4_TRANSMIT_DATA data{TRUE, FALSE, (UINT32)text.size(), 1, {{half, text.data()}}};
    std::vector<UINT8> storage(sizeof(EFI_TCP4_TRANSMIT_DATA) + sizeof(EFI_TCP4_FRAGMENT_DATA));
    auto *two = reinterpret_cast<EFI_TCP4_TRANSMIT_DATA *>(storage.data());
    *two = data;
    two->FragmentCount = 2;
    two->FragmentTable[1] = EFI_TCP4_FRAGMENT_DATA{(UINT32)text.size() - half, text.data() + half};
    EFI_TCP4_IO_TOKEN token{{FlagEvent(&done), EFI_SUCCESS}, {}};
    token.Packet.TxData = two;
    EFI_STATUS status = tcp->Transmit(tcp, &token);
    if (EFI_ERROR(status)) return status;
    EXPECT_TRUE(PollUntil(done, [&] { tcp->Poll(tcp); }));
    return token.CompletionToken.Status;
  }

  // One Receive of at most one 4,096-byte segment, as the HTTP client arms it.
  EFI_STATUS ReceiveSegment(EFI_TCP4_PROTOCOL *tcp, std::string *out) {
    std::vector<char> buffer(kSegment);
    EFI_TCP4_RECEIVE_DATA data{FALSE, kSegment, 1, {{kSegment, buffer.data()}}};
    bool done = false;
    EFI_TCP4_IO_TOKEN token{{FlagEvent(&done), EFI_SUCCESS}, {}};
    token.Packet.RxData = &data;
    EFI_STATUS status = tcp->Receive(tcp, &token);
    if (EFI_ERROR(status)) return status;
    EXPECT_TRUE(PollUntil(done, [&] { tcp->Poll(tcp); }));
    if (token.CompletionToken.Status == EFI_SUCCESS) {
      EXPECT_LE(data.FragmentTable[0].FragmentLength, kSegment);
      EXPECT_EQ(data.DataLength, data.FragmentTable[0].FragmentLength);
      out->append(buffer.data(), data.FragmentTable[0].FragmentLength);
      ++segments_;
    }
    return token.CompletionToken.Status;
  }

  // Reads one response with a Content-Length body; returns the head and fills *body.
  std::string ReadResponse(EFI_TCP4_PROTOCOL *tcp, std::string *body) {
    std::string bytes;
    size_t headEnd = std::string::npos;
    size_t length = 0;
    while (headEnd == std::string::npos || bytes.size() < headEnd + 4 + length) {
      if (ReceiveSegment(tcp, &bytes) != EFI_SUCCESS) break;
      if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
        size_t at = bytes.find("Content-Length: ");
        length = at < headEnd ? std::stoul(bytes.substr(at + 16)) : 0;
      }
    }
    if (headEnd == std::string::npos) return bytes;
    *body = bytes.substr(headEnd + 4);
    return bytes.substr(0, headEnd);
  }


  template <class PollFn>
  static bool PollUntil(const bool &flag, PollFn poll, int maxPolls = 20000) {
    for (int i = 0; i < maxPolls && !flag; ++i) {
      poll();
    }
    return flag;
  }

 private:
  static VOID EFIAPI SetFlag(EFI_EVENT, VOID *context) { *static_cast<bool *>(context) = true; }
  static constexpr EFI_GUID kAgentGuid = {0x6e6f7661, 0x6167, 0x4e74, {0x8a, 0x11, 0x4e, 0x45, 0x54, 0x41, 0x47, 0x54}};

  host::HostNetwork *network_ = nullptr;
  std::vector<EFI_HANDLE> nics_;
  EFI_HANDLE agent_ = nullptr;
  std::vector<EFI_EVENT> events_;
};

}  // namespace vexo::test
