/*
 * Implements a UDP4 protocol child on top of one host datagram socket. The static entry points
 * check their pointer arguments, recover the object from the protocol pointer and hand the larger
 * calls to a Do method. Configure must succeed first, since it opens the socket that the transfers
 * use. Transmit and Receive then only queue a token with a deadline, and the service pass later
 * moves datagrams between the socket and the two queues, ending tokens in queue order. Received
 * data is handed out in separately held buffers, which stay valid until the driver recycles them.
 */
#include "net/HostUdp4.h"

#include "net/HostNetwork.h"
#include "net/HostNic.h"

#include "Clock.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vexo::host {
namespace {

// The largest UDP payload over IPv4: 65535 bytes less a 20-byte IP header and an 8-byte UDP
// header.
constexpr size_t kMaxDatagram = 65507;

}  // namespace

// The function pointers are positional, so their order has to match the members of the protocol
// struct.
HostUdp4::HostUdp4(HostNic &nic)
    : NetChild(nic), box_{{&HostUdp4::GetModeData, &HostUdp4::Configure, &HostUdp4::Groups, &HostUdp4::Routes,
                           &HostUdp4::Transmit, &HostUdp4::Receive, &HostUdp4::Cancel, &HostUdp4::Poll},
                          this},
      held_(nic.Network().BootServices()) {}

// ---- protocol entry points --------------------------------------------------------------

EFI_STATUS EFIAPI HostUdp4::GetModeData(EFI_UDP4_PROTOCOL *This, EFI_UDP4_CONFIG_DATA *Udp4ConfigData,
                                        EFI_IP4_MODE_DATA *Ip4ModeData,
                                        EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData,
                                        EFI_SIMPLE_NETWORK_MODE *SnpModeData) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostUdp4 &self = From(This);
  // The IP4, MNP and SNP outputs are filled before the configured check below, so an unconfigured
  // child still delivers them even when the call returns EFI_NOT_STARTED.
  if (Ip4ModeData != nullptr) {
    self.nic_.FillIp4Mode(Ip4ModeData, self.configured_, self.config_.StationAddress, self.config_.SubnetMask);
  }
  if (MnpConfigData != nullptr) {
    *MnpConfigData = EFI_MANAGED_NETWORK_CONFIG_DATA{};
  }
  if (SnpModeData != nullptr) {
    self.nic_.FillSnpMode(SnpModeData);
  }
  if (Udp4ConfigData != nullptr) {
    if (!self.configured_) {
      return EFI_NOT_STARTED;
    }
    *Udp4ConfigData = self.config_;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostUdp4::Configure(EFI_UDP4_PROTOCOL *This, EFI_UDP4_CONFIG_DATA *UdpConfigData) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostUdp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoConfigure(UdpConfigData);
}

// Loopback sockets carry no multicast.
EFI_STATUS EFIAPI HostUdp4::Groups(EFI_UDP4_PROTOCOL *This, BOOLEAN JoinFlag, EFI_IPv4_ADDRESS *MulticastAddress) {
  if (This == nullptr || (JoinFlag && MulticastAddress == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  // Neither outcome is a success; a valid call only learns whether the child is configured.
  return From(This).configured_ ? EFI_UNSUPPORTED : EFI_NOT_STARTED;
}

EFI_STATUS EFIAPI HostUdp4::Routes(EFI_UDP4_PROTOCOL *This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS *SubnetAddress,
                                   EFI_IPv4_ADDRESS *SubnetMask, EFI_IPv4_ADDRESS *GatewayAddress) {
  if (This == nullptr || SubnetAddress == nullptr || SubnetMask == nullptr || GatewayAddress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostUdp4 &self = From(This);
  if (!self.configured_) {
    return EFI_NOT_STARTED;
  }
  return self.routes_.Change(DeleteRoute != FALSE, EFI_IP4_ROUTE_TABLE{*SubnetAddress, *SubnetMask, *GatewayAddress});
}

EFI_STATUS EFIAPI HostUdp4::Transmit(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token) {
  if (This == nullptr || Token == nullptr || Token->Event == nullptr || Token->Packet.TxData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostUdp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoTransmit(Token);
}

EFI_STATUS EFIAPI HostUdp4::Receive(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token) {
  if (This == nullptr || Token == nullptr || Token->Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostUdp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoReceive(Token);
}

EFI_STATUS EFIAPI HostUdp4::Cancel(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostUdp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoCancel(Token);
}

EFI_STATUS EFIAPI HostUdp4::Poll(EFI_UDP4_PROTOCOL *This) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Polls the whole network rather than this child alone, so tokens of other children may complete
  // during the call as well.
  return From(This).nic_.Network().Poll();
}

// ---- calls ------------------------------------------------------------------------------

EFI_STATUS HostUdp4::DoConfigure(const EFI_UDP4_CONFIG_DATA *config) {
  // A null config resets the child. Tokens are ended before the socket is dropped, and the reset
  // succeeds even if nothing was configured.
  if (config == nullptr) {
    EndAll(EFI_ABORTED);
    fd_.Reset();
    configured_ = false;
    routes_.Clear();
    return EFI_SUCCESS;
  }
  // Settings cannot be changed in place: a configured child must first be reset with a null
  // config.
  if (configured_) {
    return EFI_ALREADY_STARTED;
  }
  // Work goes on in a copy and a local descriptor; the members are assigned only once nothing can
  // fail, so an error return leaves the child unconfigured.
  EFI_UDP4_CONFIG_DATA kept = *config;
  if (config->UseDefaultAddress) {
    if (!nic_.HasAddress()) {
      return EFI_NO_MAPPING;
    }
    kept.StationAddress = nic_.Options().stationAddress;
    kept.SubnetMask = nic_.Options().subnetMask;
  } else if (!IsValidSubnetMask(config->SubnetMask)) {
    return EFI_INVALID_PARAMETER;
  }
  UniqueFd fd;
  EFI_STATUS status = nic_.Sockets().OpenSocket(SOCK_DGRAM, {kept.StationAddress, kept.StationPort}, &fd);
  if (EFI_ERROR(status)) {
    return status;
  }
  // The port is read back from the socket, so that config_ holds the one really in use.
  // GetModeData and the session data of received datagrams report this value.
  sockaddr_in bound{};
  socklen_t size = sizeof(bound);
  if (::getsockname(fd.Get(), reinterpret_cast<sockaddr *>(&bound), &size) != 0) {
    return EFI_DEVICE_ERROR;
  }
  kept.StationPort = FromSockaddr(bound).port;
  fd_ = std::move(fd);
  config_ = kept;
  configured_ = true;
  return EFI_SUCCESS;
}

EFI_STATUS HostUdp4::DoTransmit(EFI_UDP4_COMPLETION_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  const EFI_UDP4_TRANSMIT_DATA *data = token->Packet.TxData;
  UINT64 total = 0;
  // The fragment lengths must add up to DataLength exactly: fragments of 100 and 28 bytes need a
  // DataLength of 128.
  if (data->FragmentCount == 0 || !FragmentsValid(data->FragmentCount, data->FragmentTable, &total) ||
      total != data->DataLength) {
    return EFI_INVALID_PARAMETER;
  }
  if (total > kMaxDatagram) {
    return EFI_BAD_BUFFER_SIZE;
  }
  // A token may sit in only one queue, and only once; otherwise it would be completed twice.
  if (Queued(token)) {
    return EFI_ACCESS_DENIED;
  }
  const EFI_UDP4_SESSION_DATA *session = data->UdpSessionData;
  NetEndpoint remote{config_.RemoteAddress, config_.RemotePort};
  if (session != nullptr && !IsZeroIpv4(session->DestinationAddress)) {
    remote.address = session->DestinationAddress;
  }
  if (session != nullptr && session->DestinationPort != 0) {
    remote.port = session->DestinationPort;
  }
  if (IsZeroIpv4(remote.address) || remote.port == 0) {
    return EFI_INVALID_PARAMETER;
  }
  TxItem item{token, {}, {}, nic_.Network().TokenDeadline()};
  EFI_STATUS status = nic_.Sockets().ToHost(remote, &item.to);
  if (EFI_ERROR(status)) {
    return status;
  }
  // The payload is copied here, so the caller's fragments are not read again after this call
  // returns.
  item.bytes.reserve(total);
  for (UINT32 i = 0; i < data->FragmentCount; ++i) {
    const UINT8 *bytes = static_cast<const UINT8 *>(data->FragmentTable[i].FragmentBuffer);
    item.bytes.insert(item.bytes.end(), bytes, bytes + data->FragmentTable[i].FragmentLength);
  }
  token->Status = EFI_NOT_READY;
  tx_.push_back(std::move(item));
  // This runs the queue from its front, so older tokens go first and this one may already be
  // complete when the call returns. If the socket would block, it stays queued for a later pass.
  if (nic_.Options().transmitCompletesAtOnce) {
    ServiceTransmit(nic_.Network().NowNanos());
  }
  nic_.Network().Wake();
  return EFI_SUCCESS;
}

EFI_STATUS HostUdp4::DoReceive(EFI_UDP4_COMPLETION_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  if (Queued(token)) {
    return EFI_ACCESS_DENIED;
  }
  // Clearing RxData keeps a token that later ends with an error from carrying a pointer left from
  // an earlier receive.
  token->Status = EFI_NOT_READY;
  token->Packet.RxData = nullptr;
  rx_.push_back(RxItem{token, nic_.Network().TokenDeadline()});
  nic_.Network().Wake();
  return EFI_SUCCESS;
}

EFI_STATUS HostUdp4::DoCancel(EFI_UDP4_COMPLETION_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  // The non-short-circuit | is deliberate: both queues must be searched, as a null token applies
  // to transmits and receives alike. A null token also succeeds when nothing was queued.
  const bool found = EndQueued(tx_, token, EFI_ABORTED) | EndQueued(rx_, token, EFI_ABORTED);
  return found || token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

bool HostUdp4::Queued(const EFI_UDP4_COMPLETION_TOKEN *token) const {
  return IsQueued(tx_, token) || IsQueued(rx_, token);
}

// ---- the pump ---------------------------------------------------------------------------

void HostUdp4::AddPollFds(std::vector<pollfd> &fds) const {
  // Events are requested only for queues with work. Asking for POLLOUT with nothing to send would
  // wake the poll at once, since an idle UDP socket is normally writable.
  short events = (short)((tx_.empty() ? 0 : POLLOUT) | (rx_.empty() ? 0 : POLLIN));
  if (fd_.Valid() && events != 0) {
    fds.push_back(pollfd{fd_.Get(), events, 0});
  }
}

bool HostUdp4::Service() {
  held_.FreeRecycled();
  const UINT64 now = nic_.Network().NowNanos();
  bool progressed = ServiceTransmit(now);
  // ServiceReceive stands on the left of || so that it runs even when a transmit has already made
  // progress.
  progressed = ServiceReceive(now) || progressed;
  return progressed;
}

// Sends from the front until the queue is empty or the socket would block. Sending is tried before
// the deadline is checked, so an overdue token still succeeds if the socket accepts its datagram.
bool HostUdp4::ServiceTransmit(UINT64 now) {
  bool progressed = false;
  while (!tx_.empty()) {
    TxItem &item = tx_.front();
    EFI_STATUS result = EFI_SUCCESS;
    if (SendDatagram(nic_.Sockets(), fd_.Get(), item.bytes.data(), item.bytes.size(), item.to) < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (now < item.deadline) {
          break;
        }
        result = EFI_TIMEOUT;
      } else {
        // A refusal here is the ICMP port-unreachable of an earlier datagram.
        result = errno == ECONNREFUSED ? EFI_ICMP_ERROR : EFI_DEVICE_ERROR;
      }
    }
    // The token is copied out first because item refers into the deque and dangles after
    // pop_front.
    EFI_UDP4_COMPLETION_TOKEN *token = item.token;
    tx_.pop_front();
    CompleteToken(token->Event, &token->Status, result);
    progressed = true;
  }
  return progressed;
}

bool HostUdp4::ServiceReceive(UINT64 now) {
  bool progressed = false;
  std::vector<UINT8> &buffer = scratch_;
  // Sized for the largest datagram, so none is truncated; without a waiting token the buffer is
  // left alone.
  if (!rx_.empty()) {
    buffer.resize(kMaxDatagram);
  }
  while (!rx_.empty()) {
    sockaddr_in from{};
    socklen_t size = sizeof(from);
    ssize_t n = ::recvfrom(fd_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr *>(&from), &size);
    EFI_UDP4_COMPLETION_TOKEN *token = rx_.front().token;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // With deadlines of 100 and 200 and now at 150, the first token times out and the second
      // stops the loop.
      if (now < rx_.front().deadline) {
        break;
      }
      rx_.pop_front();
      CompleteToken(token->Event, &token->Status, EFI_TIMEOUT);
      progressed = true;
      continue;
    }
    if (n < 0) {
      rx_.pop_front();
      CompleteToken(token->Event, &token->Status, errno == ECONNREFUSED ? EFI_ICMP_ERROR : EFI_DEVICE_ERROR);
      progressed = true;
      continue;
    }
    progressed = true;
    const NetEndpoint source = nic_.Sockets().ToDriver(from);
    // A zero address or port in the configuration matches anything: with only RemotePort 53 set,
    // any host's port 53 passes and port 5353 is dropped. The token stays at the front and waits
    // for the next datagram.
    if ((!IsZeroIpv4(config_.RemoteAddress) && !SameIpv4(source.address, config_.RemoteAddress)) ||
        (config_.RemotePort != 0 && source.port != config_.RemotePort)) {
      continue;  // not from the configured remote: dropped, as the UDP4 filter does
    }
    // The bytes need their own buffer because scratch_ is overwritten by the next receive. If none
    // can be had, the token fails and this datagram is lost.
    auto *held = held_.Add(buffer.data(), (size_t)n);
    rx_.pop_front();
    if (held == nullptr) {
      CompleteToken(token->Event, &token->Status, EFI_OUT_OF_RESOURCES);
      continue;
    }
    EFI_UDP4_RECEIVE_DATA &data = held->data;
    nic_.Network().GetPlatform().GetClock().GetTime(&data.TimeStamp, nullptr);
    // The driver signals this event when it is done with the data; FreeRecycled at the start of
    // Service then collects the buffer.
    data.RecycleSignal = held->recycle;
    data.UdpSession = EFI_UDP4_SESSION_DATA{source.address, source.port, config_.StationAddress,
                                            config_.StationPort};
    data.DataLength = (UINT32)n;
    data.FragmentCount = 1;
    data.FragmentTable[0] = EFI_UDP4_FRAGMENT_DATA{(UINT32)n, held->bytes.data()};
    // RxData is set before completion, so it is in place by the time the token's owner is
    // notified.
    token->Packet.RxData = &data;
    CompleteToken(token->Event, &token->Status, EFI_SUCCESS);
  }
  return progressed;
}

// Leaves the socket and configuration untouched, so after Abort the child can still queue new
// tokens.
void HostUdp4::EndAll(EFI_STATUS status) {
  EndAllQueued(tx_, status);
  EndAllQueued(rx_, status);
}

void HostUdp4::Abort() { EndAll(EFI_ABORTED); }

}  // namespace vexo::host
