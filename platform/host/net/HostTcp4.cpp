/*
 * Implements a TCP4 child for active connections on top of a non-blocking host socket. The
 * protocol entry points check their pointers, raise the TPL and hand over to the Do methods, which
 * check the state and queue the caller's token. Service later moves the queued connect, transmits,
 * receives and close forward and completes their tokens. State, socket and queues are shared by
 * both halves, so a token leaves its queue or slot when it is completed. A driver must configure
 * the instance, then connect, before it can transmit.
 */
#include "net/HostTcp4.h"

#include "net/HostNetwork.h"
#include "net/HostNic.h"

#include "StatusCodeLog.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vexo::host {
namespace {

constexpr UINT64 kNanosPerSecond = 1'000'000'000;
// One receive reads at most this much from the socket, whatever the fragments could hold.
constexpr size_t kMaxReceiveChunk = 1 << 20;

// Connect's errno as the token's status.
EFI_STATUS ConnectError(int error) {
  switch (error) {
    case ECONNREFUSED:
      return EFI_CONNECTION_REFUSED;
    case ETIMEDOUT:
      return EFI_TIMEOUT;
    case ECONNRESET:
      return EFI_CONNECTION_RESET;
    default:
      return EFI_DEVICE_ERROR;
  }
}

}  // namespace

// The function table is filled by position, so the order here must match the member order of
// EFI_TCP4_PROTOCOL.
HostTcp4::HostTcp4(HostNic &nic)
    : NetChild(nic), box_{{&HostTcp4::GetModeData, &HostTcp4::Configure, &HostTcp4::Routes, &HostTcp4::Connect,
                           &HostTcp4::Accept, &HostTcp4::Transmit, &HostTcp4::Receive, &HostTcp4::Close,
                           &HostTcp4::Cancel, &HostTcp4::Poll},
                          this} {}

HostTcp4::~HostTcp4() = default;

// ---- protocol entry points --------------------------------------------------------------

EFI_STATUS EFIAPI HostTcp4::GetModeData(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONNECTION_STATE *Tcp4State,
                                        EFI_TCP4_CONFIG_DATA *Tcp4ConfigData, EFI_IP4_MODE_DATA *Ip4ModeData,
                                        EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData,
                                        EFI_SIMPLE_NETWORK_MODE *SnpModeData) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  if (Tcp4State != nullptr) {
    *Tcp4State = self.ModeState();
  }
  if (Ip4ModeData != nullptr) {
    self.nic_.FillIp4Mode(Ip4ModeData, self.configured_, self.config_.AccessPoint.StationAddress,
                          self.config_.AccessPoint.SubnetMask);
  }
  if (MnpConfigData != nullptr) {
    *MnpConfigData = EFI_MANAGED_NETWORK_CONFIG_DATA{};
  }
  if (SnpModeData != nullptr) {
    self.nic_.FillSnpMode(SnpModeData);
  }
  // The configuration comes last because it alone needs a configured instance. With
  // EFI_NOT_STARTED, the other requested outputs have already been filled.
  if (Tcp4ConfigData != nullptr) {
    if (!self.configured_) {
      return EFI_NOT_STARTED;
    }
    // The stored configuration has a null ControlOption, so the caller's own pointer is saved
    // across the structure copy and its target filled separately. An instance configured without
    // options reports a zeroed structure.
    EFI_TCP4_OPTION *option = Tcp4ConfigData->ControlOption;
    *Tcp4ConfigData = self.config_;
    Tcp4ConfigData->ControlOption = option;
    if (option != nullptr) {
      *option = self.option_;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostTcp4::Configure(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONFIG_DATA *TcpConfigData) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoConfigure(TcpConfigData);
}

EFI_STATUS EFIAPI HostTcp4::Routes(EFI_TCP4_PROTOCOL *This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS *SubnetAddress,
                                   EFI_IPv4_ADDRESS *SubnetMask, EFI_IPv4_ADDRESS *GatewayAddress) {
  if (This == nullptr || SubnetAddress == nullptr || SubnetMask == nullptr || GatewayAddress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  if (!self.configured_) {
    return EFI_NOT_STARTED;
  }
  // The change is kept in this instance's table only; DoConnect does not consult it.
  return self.routes_.Change(DeleteRoute != FALSE, EFI_IP4_ROUTE_TABLE{*SubnetAddress, *SubnetMask, *GatewayAddress});
}

EFI_STATUS EFIAPI HostTcp4::Connect(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONNECTION_TOKEN *ConnectionToken) {
  if (This == nullptr || ConnectionToken == nullptr || ConnectionToken->CompletionToken.Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoConnect(ConnectionToken);
}

EFI_STATUS EFIAPI HostTcp4::Accept(EFI_TCP4_PROTOCOL *This, EFI_TCP4_LISTEN_TOKEN *ListenToken) {
  if (This == nullptr || ListenToken == nullptr || ListenToken->CompletionToken.Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  return From(This).configured_ ? EFI_ACCESS_DENIED : EFI_NOT_STARTED;  // never a passive instance
}

EFI_STATUS EFIAPI HostTcp4::Transmit(EFI_TCP4_PROTOCOL *This, EFI_TCP4_IO_TOKEN *Token) {
  if (This == nullptr || Token == nullptr || Token->CompletionToken.Event == nullptr ||
      Token->Packet.TxData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoTransmit(Token);
}

EFI_STATUS EFIAPI HostTcp4::Receive(EFI_TCP4_PROTOCOL *This, EFI_TCP4_IO_TOKEN *Token) {
  if (This == nullptr || Token == nullptr || Token->CompletionToken.Event == nullptr ||
      Token->Packet.RxData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoReceive(Token);
}

EFI_STATUS EFIAPI HostTcp4::Close(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CLOSE_TOKEN *CloseToken) {
  if (This == nullptr || CloseToken == nullptr || CloseToken->CompletionToken.Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoClose(CloseToken);
}

EFI_STATUS EFIAPI HostTcp4::Cancel(EFI_TCP4_PROTOCOL *This, EFI_TCP4_COMPLETION_TOKEN *Token) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostTcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoCancel(Token);
}

EFI_STATUS EFIAPI HostTcp4::Poll(EFI_TCP4_PROTOCOL *This) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // No TPL guard is taken here because HostNetwork::Poll takes its own. The pass covers all
  // children of the network, not just this one.
  return From(This).nic_.Network().Poll();
}

// ---- calls ------------------------------------------------------------------------------

EFI_STATUS HostTcp4::DoConfigure(const EFI_TCP4_CONFIG_DATA *config) {
  // A null configuration is the reset: it ends all tokens with EFI_ABORTED, closes the socket and
  // forgets the routes. It succeeds even on an instance that was never configured.
  if (config == nullptr) {
    EndAll(EFI_ABORTED);
    configured_ = false;
    routes_.Clear();
    return EFI_SUCCESS;
  }
  // An instance must be reset with a null configuration before it accepts a new one.
  if (configured_) {
    return EFI_ACCESS_DENIED;
  }
  const EFI_TCP4_ACCESS_POINT &ap = config->AccessPoint;
  if (!ap.ActiveFlag) {
    nic_.Network().Log().Warn("net: TCP4 passive open is not offered by the host network");
    return EFI_UNSUPPORTED;
  }
  if (IsZeroIpv4(ap.RemoteAddress) || ap.RemotePort == 0) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_TCP4_CONFIG_DATA kept = *config;
  if (ap.UseDefaultAddress) {
    if (!nic_.HasAddress()) {
      return EFI_NO_MAPPING;
    }
    kept.AccessPoint.StationAddress = nic_.Options().stationAddress;
    kept.AccessPoint.SubnetMask = nic_.Options().subnetMask;
  } else if (!IsValidSubnetMask(ap.SubnetMask)) {
    return EFI_INVALID_PARAMETER;
  }
  // The option values are copied and the caller's pointer is dropped from the kept configuration,
  // so the caller's structure is not read after this call.
  hasOption_ = config->ControlOption != nullptr;
  option_ = hasOption_ ? *config->ControlOption : EFI_TCP4_OPTION{};
  kept.ControlOption = nullptr;
  config_ = kept;
  configured_ = true;
  state_ = State::Closed;
  peerClosed_ = false;
  broken_ = EFI_SUCCESS;
  return EFI_SUCCESS;
}

EFI_STATUS HostTcp4::DoConnect(EFI_TCP4_CONNECTION_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  // Only a closed connection can be opened. After a failed or cancelled connect the state is
  // Closed again, so a retry needs no new Configure.
  if (state_ != State::Closed || closeToken_ != nullptr) {
    return EFI_ACCESS_DENIED;
  }
  HostNetwork &network = nic_.Network();
  SocketBackend &sockets = nic_.Sockets();
  const NetEndpoint remote{config_.AccessPoint.RemoteAddress, config_.AccessPoint.RemotePort};
  // ConnectionTimeout is in seconds: 5 gives a deadline 5,000,000,000 ns from now. Without
  // options, or with zero, the network's general token limit applies.
  const UINT64 timeout = hasOption_ && option_.ConnectionTimeout != 0
                             ? network.NowNanos() + option_.ConnectionTimeout * kNanosPerSecond
                             : network.TokenDeadline();

  // The token is recorded before the socket is tried, so a connect error met below can be left in
  // connectVerdict_ for ServiceConnect to deliver.
  token->CompletionToken.Status = EFI_NOT_READY;
  connectToken_ = token;
  connectDeadline_ = timeout;
  connectVerdict_ = EFI_SUCCESS;
  state_ = State::Connecting;
  peerClosed_ = false;
  broken_ = EFI_SUCCESS;

  sockaddr_in host{};
  if (EFI_ERROR(sockets.ToHost(remote, &host))) {
    connectVerdict_ = EFI_CONNECTION_REFUSED;  // never contacted
  } else {
    UniqueFd fd;
    EFI_STATUS status = sockets.OpenSocket(
        SOCK_STREAM, {config_.AccessPoint.StationAddress, config_.AccessPoint.StationPort}, &fd);
    // Failing to open the socket is reported by the return value, so the recorded token is dropped
    // again and its event is not signalled.
    if (EFI_ERROR(status)) {
      connectToken_ = nullptr;
      state_ = State::Closed;
      return status;
    }
    // TCP_NODELAY is the inverse of EnableNagle; without an option structure the socket keeps its
    // default.
    if (hasOption_ && !option_.EnableNagle) {
      int one = 1;
      ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    // EINPROGRESS is the normal answer of a non-blocking connect. For other errors the descriptor
    // is not kept in fd_, and the mapped status waits as the verdict.
    if (ConnectSocket(sockets, fd.Get(), host) != 0 && errno != EINPROGRESS) {
      connectVerdict_ = ConnectError(errno);
    } else {
      fd_ = std::move(fd);
    }
  }
  // Wake only arms the pump and runs no service pass, so even an immediate failure reaches the
  // token after Connect has returned.
  network.Wake();
  return EFI_SUCCESS;
}

EFI_STATUS HostTcp4::DoTransmit(EFI_TCP4_IO_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  const EFI_TCP4_TRANSMIT_DATA *data = token->Packet.TxData;
  UINT64 total = 0;
  // The fragment lengths must add up to DataLength: fragments of 100 and 28 bytes need a
  // DataLength of 128.
  if (data->FragmentCount == 0 || !FragmentsValid(data->FragmentCount, data->FragmentTable, &total) ||
      total != data->DataLength) {
    return EFI_INVALID_PARAMETER;
  }
  // A token queued twice would be completed twice, so one already held in any role is turned away.
  if (Queued(&token->CompletionToken)) {
    return EFI_ACCESS_DENIED;
  }
  // Checked before the state because Fail also sets Closed; the other order would hide a
  // connection reset behind EFI_ACCESS_DENIED.
  if (EFI_ERROR(broken_)) {
    return broken_;
  }
  // peerClosed_ is not tested: after the peer's FIN the local side may still send.
  if (state_ != State::Established || closeToken_ != nullptr) {
    return EFI_ACCESS_DENIED;
  }
  // The payload is copied into one buffer, so sending does not depend on the caller's fragments
  // and can resume at any byte offset.
  TxItem item{token, {}, 0, nic_.Network().TokenDeadline()};
  item.bytes.reserve(total);
  for (UINT32 i = 0; i < data->FragmentCount; ++i) {
    const UINT8 *bytes = static_cast<const UINT8 *>(data->FragmentTable[i].FragmentBuffer);
    item.bytes.insert(item.bytes.end(), bytes, bytes + data->FragmentTable[i].FragmentLength);
  }
  token->CompletionToken.Status = EFI_NOT_READY;
  tx_.push_back(std::move(item));
  // Tries to send within the call, so the token may already be complete when Transmit returns.
  // Older transmits still go first, as the queue is served from the front.
  if (nic_.Options().transmitCompletesAtOnce) {
    ServiceTransmit(nic_.Network().NowNanos());
  }
  nic_.Network().Wake();
  return EFI_SUCCESS;
}

EFI_STATUS HostTcp4::DoReceive(EFI_TCP4_IO_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  EFI_TCP4_RECEIVE_DATA *data = token->Packet.RxData;
  UINT64 total = 0;
  if (data->DataLength == 0 || data->FragmentCount == 0 ||
      !FragmentsValid(data->FragmentCount, data->FragmentTable, &total) || total == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (Queued(&token->CompletionToken)) {
    return EFI_ACCESS_DENIED;
  }
  if (EFI_ERROR(broken_)) {
    return broken_;
  }
  if (peerClosed_) {
    return EFI_CONNECTION_FIN;
  }
  // A receive is also accepted while connecting; it waits in the queue until the connection is
  // established.
  if (state_ == State::Closed || closeToken_ != nullptr) {
    return EFI_ACCESS_DENIED;
  }
  token->CompletionToken.Status = EFI_NOT_READY;
  rx_.push_back(RxItem{token, nic_.Network().TokenDeadline()});
  nic_.Network().Wake();
  return EFI_SUCCESS;
}

// Ends a pending connect and all receives at once, then takes one of two ways. A graceful close
// leaves the queued transmits for the pump to send; an abort, or a close without an established
// connection, drops them and closes the socket here. In both cases the close token itself is
// completed later by ServiceClose.
EFI_STATUS HostTcp4::DoClose(EFI_TCP4_CLOSE_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  if (closeToken_ != nullptr) {
    return EFI_ACCESS_DENIED;
  }
  if (connectToken_ != nullptr) {
    CompleteToken(connectToken_->CompletionToken.Event, &connectToken_->CompletionToken.Status, EFI_ABORTED);
    connectToken_ = nullptr;
  }
  for (RxItem &item : rx_) {
    CompleteToken(item.token->CompletionToken.Event, &item.token->CompletionToken.Status, EFI_ABORTED);
  }
  rx_.clear();
  if (token->AbortOnClose || state_ != State::Established) {
    for (TxItem &item : tx_) {
      CompleteToken(item.token->CompletionToken.Event, &item.token->CompletionToken.Status, EFI_ABORTED);
    }
    tx_.clear();
    if (fd_.Valid() && state_ == State::Established) {
      // The option must be set before the descriptor is closed below, since it changes what that
      // close sends.
      linger reset{1, 0};  // a reset instead of a FIN
      ::setsockopt(fd_.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    fd_.Reset();
    state_ = State::Closed;
  }
  token->CompletionToken.Status = EFI_NOT_READY;
  closeToken_ = token;
  closeDeadline_ = nic_.Network().TokenDeadline();
  nic_.Network().Wake();
  return EFI_SUCCESS;
}

EFI_STATUS HostTcp4::DoCancel(EFI_TCP4_COMPLETION_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  bool found = false;
  // A null token stands for every token. Completion tokens are compared by address, not by
  // content.
  auto matches = [&](EFI_TCP4_COMPLETION_TOKEN *candidate) { return token == nullptr || token == candidate; };
  if (connectToken_ != nullptr && matches(&connectToken_->CompletionToken)) {
    CompleteToken(connectToken_->CompletionToken.Event, &connectToken_->CompletionToken.Status, EFI_ABORTED);
    connectToken_ = nullptr;
    // Without its token the connection attempt has no owner, so the socket goes too and a new
    // Connect becomes possible.
    fd_.Reset();
    state_ = State::Closed;
    found = true;
  }
  for (auto it = rx_.begin(); it != rx_.end();) {
    if (matches(&it->token->CompletionToken)) {
      CompleteToken(it->token->CompletionToken.Event, &it->token->CompletionToken.Status, EFI_ABORTED);
      it = rx_.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  for (auto it = tx_.begin(); it != tx_.end();) {
    // Bytes already handed to the socket cannot be taken back: only untouched transmits go.
    if (matches(&it->token->CompletionToken) && it->sent == 0) {
      CompleteToken(it->token->CompletionToken.Event, &it->token->CompletionToken.Status, EFI_ABORTED);
      it = tx_.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  // Cancelling everything succeeds even when nothing was queued; a specific token that was not
  // cancelled gives EFI_NOT_FOUND. That includes a transmit already partly sent.
  return found || token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_TCP4_CONNECTION_STATE HostTcp4::ModeState() const {
  switch (state_) {
    case State::Connecting:
      return Tcp4StateSynSent;
    case State::Established:
      // A local close takes precedence over the peer's: with both, the state reads as FinWait1
      // rather than CloseWait.
      if (closeToken_ != nullptr) return Tcp4StateFinWait1;
      return peerClosed_ ? Tcp4StateCloseWait : Tcp4StateEstablished;
    case State::Closed:
      break;
  }
  return Tcp4StateClosed;
}

// Looks for the address of the embedded completion token in both queues and both single slots, so
// one check serves every kind of token.
bool HostTcp4::Queued(const EFI_TCP4_COMPLETION_TOKEN *token) const {
  auto same = [&](const auto &item) { return &item.token->CompletionToken == token; };
  return std::any_of(tx_.begin(), tx_.end(), same) || std::any_of(rx_.begin(), rx_.end(), same) ||
         (connectToken_ != nullptr && &connectToken_->CompletionToken == token) ||
         (closeToken_ != nullptr && &closeToken_->CompletionToken == token);
}

// ---- the pump ---------------------------------------------------------------------------

bool HostTcp4::Outstanding() const {
  // An established connection with no queued tokens is not outstanding, which lets the pump stop
  // while the driver is idle.
  return state_ == State::Connecting || !tx_.empty() || !rx_.empty() || closeToken_ != nullptr;
}

void HostTcp4::AddPollFds(std::vector<pollfd> &fds) const {
  if (!fd_.Valid()) {
    return;
  }
  short events = 0;
  // A finished connect shows up as writability, so it waits for the same event as a transmit.
  // POLLIN is requested only with a receive queued; otherwise unread data would end each wait at
  // once.
  if (state_ == State::Connecting || !tx_.empty()) events |= POLLOUT;
  if (state_ == State::Established && !rx_.empty()) events |= POLLIN;
  if (events != 0) {
    fds.push_back(pollfd{fd_.Get(), events, 0});
  }
}

bool HostTcp4::Service() {
  const UINT64 now = nic_.Network().NowNanos();
  // The order lets one pass do more: a connection established here can serve queued transmits and
  // receives right away, and a close that was waiting for the last transmit can finish behind it.
  bool progressed = ServiceConnect(now);
  progressed = ServiceTransmit(now) || progressed;
  progressed = ServiceReceive(now) || progressed;
  progressed = ServiceClose(now) || progressed;
  return progressed;
}

bool HostTcp4::ServiceConnect(UINT64 now) {
  if (state_ != State::Connecting || connectToken_ == nullptr) {
    return false;
  }
  EFI_STATUS result = connectVerdict_;
  // With an error verdict there may be no socket at all, so the probe is skipped.
  if (!EFI_ERROR(result)) {
    pollfd probe{fd_.Get(), POLLOUT, 0};
    // A zero timeout makes this a pure check. Readiness also covers a failed connect, so SO_ERROR
    // decides between the two. The deadline is looked at only when the socket is not ready, so a
    // connection that is ready at the deadline still counts.
    if (::poll(&probe, 1, 0) > 0) {
      int error = 0;
      socklen_t size = sizeof(error);
      ::getsockopt(fd_.Get(), SOL_SOCKET, SO_ERROR, &error, &size);
      result = error == 0 ? EFI_SUCCESS : ConnectError(error);
    } else if (now >= connectDeadline_) {
      result = EFI_TIMEOUT;
    } else {
      return false;
    }
  }
  if (EFI_ERROR(result)) {
    fd_.Reset();
    state_ = State::Closed;
  } else {
    state_ = State::Established;
  }
  EFI_TCP4_CONNECTION_TOKEN *token = connectToken_;
  // The slot is emptied and the state settled before the event is signalled, so a notify function
  // that runs at once finds the connect finished.
  connectToken_ = nullptr;
  CompleteToken(token->CompletionToken.Event, &token->CompletionToken.Status, result);
  return true;
}

bool HostTcp4::ServiceTransmit(UINT64 now) {
  bool progressed = false;
  while (!tx_.empty() && state_ == State::Established) {
    TxItem &item = tx_.front();
    // An item with no bytes left to send goes straight to completion.
    if (item.sent < item.bytes.size()) {
      ssize_t n = ::send(fd_.Get(), item.bytes.data() + item.sent, item.bytes.size() - item.sent,
                         MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          // The deadline was set when the token was queued and partial sends do not extend it.
          // Running out ends the whole connection, because part of the data may already be in the
          // stream.
          if (now >= item.deadline) {
            Fail(EFI_TIMEOUT);
            return true;
          }
          break;
        }
        Fail(EFI_CONNECTION_RESET);
        return true;
      }
      // The socket may take only part: of 3000 bytes it might accept 1000, and the next round
      // sends the remaining 2000 from offset 1000.
      item.sent += (size_t)n;
      progressed = true;
      if (item.sent < item.bytes.size()) {
        continue;
      }
    }
    // The token pointer is saved first because pop_front destroys the item that the reference
    // names.
    EFI_TCP4_IO_TOKEN *token = item.token;
    tx_.pop_front();
    CompleteToken(token->CompletionToken.Event, &token->CompletionToken.Status, EFI_SUCCESS);
    progressed = true;
  }
  return progressed;
}

bool HostTcp4::ServiceReceive(UINT64 now) {
  bool progressed = false;
  while (!rx_.empty() && state_ == State::Established) {
    RxItem &item = rx_.front();
    EFI_TCP4_RECEIVE_DATA *data = item.token->Packet.RxData;
    UINT64 capacity = 0;
    // DoReceive has already validated this table, so the call serves only to add up the lengths.
    FragmentsValid(data->FragmentCount, data->FragmentTable, &capacity);
    // The smallest limit wins: fragments totalling 4096 bytes with a DataLength of 1000 read at
    // most 1000.
    capacity = std::min<UINT64>({capacity, data->DataLength, kMaxReceiveChunk});
    std::vector<UINT8> &buffer = scratch_;
    // The scratch buffer only grows, so later receives reuse it; its size may exceed the current
    // capacity.
    if (buffer.size() < capacity) {
      buffer.resize(capacity);
    }
    ssize_t n = ::recv(fd_.Get(), buffer.data(), capacity, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waiting data is delivered even past the deadline, as this is tested only when the socket
      // has none. A timeout ends this one token and leaves the connection up, unlike a transmit
      // timeout.
      if (now >= item.deadline) {
        EFI_TCP4_IO_TOKEN *token = item.token;
        rx_.pop_front();
        CompleteToken(token->CompletionToken.Event, &token->CompletionToken.Status, EFI_TIMEOUT);
        progressed = true;
        continue;
      }
      break;
    }
    if (n < 0) {
      Fail(EFI_CONNECTION_RESET);
      return true;
    }
    // The capacity is above zero, so a zero result means the peer sent its FIN. All queued
    // receives end with it, while the state stays Established so that transmits can continue.
    if (n == 0) {
      peerClosed_ = true;
      for (RxItem &pending : rx_) {
        CompleteToken(pending.token->CompletionToken.Event, &pending.token->CompletionToken.Status,
                      EFI_CONNECTION_FIN);
      }
      rx_.clear();
      return true;
    }
    size_t left = (size_t)n;
    const UINT8 *from = buffer.data();
    for (UINT32 i = 0; i < data->FragmentCount; ++i) {
      // Fills the fragments in order and writes back what each got: 1500 bytes over three
      // fragments of 1000 leave lengths 1000, 500 and 0. A driver that reuses the table must set
      // the lengths again.
      UINT32 take = (UINT32)std::min<size_t>(left, data->FragmentTable[i].FragmentLength);
      if (take != 0) {
        std::memcpy(data->FragmentTable[i].FragmentBuffer, from, take);
      }
      data->FragmentTable[i].FragmentLength = take;
      from += take;
      left -= take;
    }
    data->DataLength = (UINT32)n;
    data->UrgentFlag = FALSE;
    EFI_TCP4_IO_TOKEN *token = item.token;
    rx_.pop_front();
    CompleteToken(token->CompletionToken.Event, &token->CompletionToken.Status, EFI_SUCCESS);
    progressed = true;
  }
  return progressed;
}

bool HostTcp4::ServiceClose(UINT64 now) {
  if (closeToken_ == nullptr) {
    return false;
  }
  EFI_STATUS result = EFI_SUCCESS;
  // A graceful close waits here until ServiceTransmit has emptied the queue or the deadline
  // passes.
  if (!tx_.empty()) {
    if (now < closeDeadline_) {
      return false;
    }
    // Fail ends the remaining transmits and closes the socket, so the shutdown below is skipped.
    // It leaves the close token alone, which is completed at the end with the same status.
    Fail(EFI_TIMEOUT);
    result = EFI_TIMEOUT;
  }
  if (fd_.Valid()) {
    ::shutdown(fd_.Get(), SHUT_RDWR);
    fd_.Reset();
  }
  state_ = State::Closed;
  EFI_TCP4_CLOSE_TOKEN *token = closeToken_;
  closeToken_ = nullptr;
  CompleteToken(token->CompletionToken.Event, &token->CompletionToken.Status, result);
  return true;
}

// Ends the queued transmits and receives with one status and closes the socket. The connect and
// close tokens are left to the caller. Only a reset is remembered in broken_, so later Transmit
// and Receive calls keep returning it until the next Connect or Configure clears it.
void HostTcp4::Fail(EFI_STATUS status) {
  for (TxItem &item : tx_) {
    CompleteToken(item.token->CompletionToken.Event, &item.token->CompletionToken.Status, status);
  }
  tx_.clear();
  for (RxItem &item : rx_) {
    CompleteToken(item.token->CompletionToken.Event, &item.token->CompletionToken.Status, status);
  }
  rx_.clear();
  if (status == EFI_CONNECTION_RESET) {
    broken_ = status;
  }
  fd_.Reset();
  state_ = State::Closed;
}

// Adds the connect and close tokens to what Fail ends, so no token stays held afterwards. The
// configuration is untouched; DoConfigure clears it separately on a reset.
void HostTcp4::EndAll(EFI_STATUS status) {
  if (connectToken_ != nullptr) {
    CompleteToken(connectToken_->CompletionToken.Event, &connectToken_->CompletionToken.Status, status);
    connectToken_ = nullptr;
  }
  Fail(status);
  if (closeToken_ != nullptr) {
    CompleteToken(closeToken_->CompletionToken.Event, &closeToken_->CompletionToken.Status, status);
    closeToken_ = nullptr;
  }
}

void HostTcp4::Abort() { EndAll(EFI_ABORTED); }

}  // namespace vexo::host
