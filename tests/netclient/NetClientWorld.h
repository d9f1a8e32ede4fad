// The network client's driver code on the host network: the NetFixture's NICs with the driver's
// globals pointed at the platform, the agent handle as the driver's image handle, and a DNS
// responder on loopback whose replies a test crafts from the query it receives.
#pragma once

#include "net/NetFixture.h"

#include "engine/core/EngineGlobals.h"
#include "update/net/NetGlobals.h"
#include "update/settings/UpdateBuildSettings.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <thread>

namespace vexo::test {

class NetClientWorld : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    if (IsSkipped()) return;
    ResetDriverState();
    gST = st();
    gBS = bs();
    gRT = rt();
    gImageHandle = Agent();
  }
  void TearDown() override {
    StopResponder();
    ResetDriverState();
    NetFixture::TearDown();
  }

  // A loopback DNS responder mapped to {resolver, 53}: reply(query) gives the datagram sent
  // back; an empty one sends nothing.
  using Reply = std::function<std::vector<UINT8>(const std::vector<UINT8> &query)>;
  void StartResponder(const EFI_IPv4_ADDRESS &resolver, Reply reply) {
    responderFd_ = host::UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = host::ToSockaddr({host::Ipv4(127, 0, 0, 1), 0});
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(responderFd_.Get(), reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::getsockname(responderFd_.Get(), reinterpret_cast<sockaddr *>(&address), &size), 0);
    ASSERT_EQ(network().Map().Add({resolver, 53}, host::FromSockaddr(address)), EFI_SUCCESS);
    const int fd = responderFd_.Get();
    responder_ = std::thread([this, fd, reply] {
      while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        std::vector<UINT8> query(1500);
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        ssize_t n = ::recvfrom(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (n <= 0) continue;
        query.resize((size_t)n);
        ++queries_;
        std::vector<UINT8> answer = reply(query);
        if (!answer.empty()) {
          ::sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&from), fromSize);
        }
      }
    });
  }
  void StopResponder() {
    stop_ = true;
    if (responder_.joinable()) responder_.join();
  }

  bool Logged(std::string_view line) { return platform().StatusCodes().Contains(line); }

  std::atomic<int> queries_{0};

 private:
  host::UniqueFd responderFd_;
  std::thread responder_;
  std::atomic<bool> stop_{false};
};

// An answer record: compressed owner name, TYPE, CLASS, TTL, RDLENGTH, RDATA.
inline void AppendAnswer(std::vector<UINT8> &reply, UINT16 type, UINT16 cls, const std::vector<UINT8> &data) {
  reply.insert(reply.end(), {0xC0, 0x0C, (UINT8)(type >> 8), (UINT8)type, (UINT8)(cls >> 8), (UINT8)cls, 0, 0, 1, 0,
                             (UINT8)(data.size() >> 8), (UINT8)data.size()});
  reply.insert(reply.end(), data.begin(), data.end());
}

// A standard reply to query: QR, RD and RA set, the question echoed, the answers appended.
inline std::vector<UINT8> ReplyTo(const std::vector<UINT8> &query, UINT8 answers) {
  std::vector<UINT8> reply = query;
  reply[2] = 0x81;
  reply[3] = 0x80;
  reply[7] = answers;
  return reply;
}

}  // namespace vexo::test
